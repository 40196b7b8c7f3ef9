// Every input that once broke the program (tests/data/bad/, each file named after the fault it
// caused) and every session of the dialogue fuzzer's seed corpus is run through the whole
// dialogue, split into typed lines as the fuzzer splits them, and must end cleanly with every
// check of corpus/session.h holding.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "corpus/session.h"

namespace {

namespace fs = std::filesystem;
using mivok::corpus::runSession;

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    if (fs::is_directory(dir)) {
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            if (e.is_regular_file() && e.path().filename().string().front() != '.') {
                files.push_back(e.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files = filesIn(fs::path(MIVOK_SOURCE_DIR) / "tests" / "data" / "bad");
    const std::vector<fs::path> seeds =
        filesIn(fs::path(MIVOK_SOURCE_DIR) / "fuzz" / "corpus" / "dialogue");
    files.insert(files.end(), seeds.begin(), seeds.end());
    return files;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A test name from a file name: letters and digits kept, everything else an underscore.
std::string testName(const fs::path& path) {
    std::string name = path.parent_path().filename().string() + "_" + path.filename().string();
    for (char& c : name) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        c = keep ? c : '_';
    }
    return name;
}

class BadInput : public testing::TestWithParam<fs::path> {};

TEST_P(BadInput, EndsCleanly) {
    const mivok::corpus::SessionResult result = runSession(contents(GetParam()));
    std::ostringstream breaches;
    for (const std::string& b : result.breaches) {
        breaches << b << '\n';
    }
    EXPECT_TRUE(result.breaches.empty()) << breaches.str() << "transcript:\n" << result.transcript;
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadInput, testing::ValuesIn(corpusFiles()),
                         [](const testing::TestParamInfo<fs::path>& file) {
                             return testName(file.param);
                         });

TEST(Corpus, HoldsTheBadInputsAndTheSeeds) {
    EXPECT_FALSE(filesIn(fs::path(MIVOK_SOURCE_DIR) / "tests" / "data" / "bad").empty());
    EXPECT_FALSE(filesIn(fs::path(MIVOK_SOURCE_DIR) / "fuzz" / "corpus" / "dialogue").empty());
}

// The checks themselves must be able to fail, or a clean corpus run would prove nothing.
TEST(SessionChecks, SplitTypedLines) {
    struct Case {
        int line;
        const char* bytes;
        std::size_t maxLines;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {__LINE__, "", 200, {}},
        {__LINE__, "\n", 200, {""}},
        {__LINE__, "5,5\n\n1", 200, {"5,5", "", "1"}},
        {__LINE__, "a\r\nb\n", 200, {"a\r", "b"}},
        {__LINE__, "1\n2\n3\n4\n", 2, {"1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(mivok::corpus::splitTypedLines(c.bytes, c.maxLines), c.expected);
    }
    const std::string withNul("1\0002\n3", 5);
    EXPECT_EQ(mivok::corpus::splitTypedLines(withNul, 200),
              (std::vector<std::string>{std::string("1\0002", 3), "3"}));
}

TEST(SessionChecks, NotANumberText) {
    struct Case {
        int line;
        const char* text;
        std::size_t expected;
    };
    const Case cases[] = {
        {__LINE__, " Zo= 70.7 Ohm", std::string::npos},
        {__LINE__, " Zo=  nan Ohm", 6},
        {__LINE__, " bo= -INF deg", 6},
        {__LINE__, "f=   Inf GHz", 5},
        {__LINE__, "na", std::string::npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(mivok::corpus::findNotANumberText(c.text), c.expected);
    }
}

TEST(SessionChecks, ClosingLines) {
    struct Case {
        int line;
        const char* transcript;
        bool clean;
    };
    const Case cases[] = {
        {__LINE__, "x = 7\nStop - Program terminated.\n", true},
        {__LINE__,
         "x = a\n\n? Error: Data format error in file USER\n  Error Code 1274, Status  000E\n",
         true},
        {__LINE__, "x = a\n\n  Error Code 1274, Status  000E\n", false},
        {__LINE__, "x = 7\n", false},
        {__LINE__, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> breaches;
        mivok::corpus::checkClosingLines(c.transcript, breaches);
        EXPECT_EQ(breaches.empty(), c.clean);
    }
}

}  // namespace
