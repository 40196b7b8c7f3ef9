#include "frontend/teletype.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace mivok::frontend {
namespace {

using console::LineStatus;

// A descriptor positioned at the start of a temporary file holding `content`.
class TempInput {
public:
    explicit TempInput(const std::string& content) : file_(std::tmpfile()) {
        fd_ = fileno(file_);
        EXPECT_TRUE(writeAll(fd_, content));
        lseek(fd_, 0, SEEK_SET);
    }
    ~TempInput() { std::fclose(file_); }
    int fd() const { return fd_; }
    std::string contents() const {
        std::string all;
        char chunk[512];
        lseek(fd_, 0, SEEK_SET);
        for (ssize_t n; (n = read(fd_, chunk, sizeof chunk)) > 0;) {
            all.append(chunk, static_cast<std::size_t>(n));
        }
        return all;
    }

private:
    std::FILE* file_;
    int fd_;
};

// Every line the source hands out, then "<end>".
std::vector<std::string> readAll(const std::string& input) {
    TempInput file(input);
    FdLineSource source(file.fd());
    video::Screen screen;
    std::vector<std::string> lines;
    for (int guard = 0; guard < 100; ++guard) {
        const console::TypedLine typed = source.readLine(screen);
        if (typed.status != LineStatus::line) {
            EXPECT_EQ(typed.status, LineStatus::endOfInput);
            lines.push_back("<end>");
            // The end stays the end.
            EXPECT_EQ(source.readLine(screen).status, LineStatus::endOfInput);
            break;
        }
        lines.push_back(typed.text);
    }
    return lines;
}

TEST(FdLineSource, SplitsLines) {
    const std::string a126(126, 'a');
    const std::string b125(125, 'b');
    struct Case {
        int line;
        std::string input;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {__LINE__, "", {"<end>"}},
        {__LINE__, "5,6\n1\n", {"5,6", "1", "<end>"}},
        {__LINE__, "\n\n", {"", "", "<end>"}},
        {__LINE__, "5,6\r\n\r\n", {"5,6", "", "<end>"}},
        // Only the carriage return before the line feed goes; others are typed characters.
        {__LINE__, "a\rb\r\r\n", {"a\rb\r", "<end>"}},
        {__LINE__, "last", {"last", "<end>"}},
        {__LINE__, "last\r", {"last", "<end>"}},
        {__LINE__, std::string("1\0002\n", 4), {std::string("1\0002", 3), "<end>"}},
        {__LINE__, "\xe9t\xc3\xa9\n", {"\xe9t\xc3\xa9", "<end>"}},
        {__LINE__, a126 + "\n", {a126, "<end>"}},
        {__LINE__, a126 + "\r\n", {a126, "<end>"}},
        {__LINE__, b125 + "\r\r\n", {b125 + "\r", "<end>"}},
        {__LINE__, a126 + "xyz\r\nnext\n", {a126, "next", "<end>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(readAll(c.input), c.expected);
    }
}

TEST(FdLineSource, CutsAVeryLongLineWithoutKeepingIt) {
    // Far longer than the read buffer: the line is cut, the next one is intact.
    std::string input(1'000'000, '7');
    input[0] = '1';
    input += "\n2,3\n";
    const std::vector<std::string> lines = readAll(input);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "1" + std::string(125, '7'));
    EXPECT_EQ(lines[1], "2,3");
}

TEST(TeletypeOutput, WritesRecordsAdvancesAndAnswers) {
    TempInput file("");
    TeletypeOutput output(file.fd());
    output.text("Format of input, load =");
    output.text(" ");
    output.waiting();
    output.answer("5,6");
    output.text("Frequency/GHz =");
    output.lineAdvance();
    output.text("next");
    EXPECT_TRUE(output.flush());
    EXPECT_EQ(file.contents(), "Format of input, load = 5,6\nFrequency/GHz =\nnext");
}

TEST(TeletypeOutput, PromptReachesThePipeBeforeTheRead) {
    int toProgram[2];
    int fromProgram[2];
    ASSERT_EQ(pipe(toProgram), 0);
    ASSERT_EQ(pipe(fromProgram), 0);
    TeletypeOutput output(fromProgram[1]);
    FdLineSource source(toProgram[0], &output);
    output.text("Prompt = ");
    ASSERT_TRUE(writeAll(toProgram[1], "1\n"));
    video::Screen screen;
    EXPECT_EQ(source.readLine(screen).text, "1");
    char shown[32] = {};
    const ssize_t n = read(fromProgram[0], shown, sizeof shown - 1);
    EXPECT_EQ(std::string(shown, n > 0 ? static_cast<std::size_t>(n) : 0), "Prompt = ");
    for (int fd : {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]}) {
        close(fd);
    }
}

TEST(TeletypeOutput, FailedOutputEndsTheInput) {
    // Output nobody can see: the run must end instead of waiting for answers to unseen prompts.
    const int readOnly = open("/dev/null", O_RDONLY);
    ASSERT_GE(readOnly, 0);
    TempInput input("1\n2\n");
    TeletypeOutput output(readOnly);
    FdLineSource source(input.fd(), &output);
    output.text("Prompt = ");
    video::Screen screen;
    EXPECT_EQ(source.readLine(screen).status, LineStatus::endOfInput);
    EXPECT_TRUE(output.failed());
    EXPECT_EQ(output.errorNumber(), EBADF);
    close(readOnly);
}

}  // namespace
}  // namespace mivok::frontend
