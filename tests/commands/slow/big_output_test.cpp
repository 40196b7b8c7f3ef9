// The documented largest sweep, a million points for each of nine designs, written as JSON and
// as CSV by the built program under a 1,000,000 KB limit of its address space, and read back as
// it streams. The output is written as it is formed; a program that formed it whole first
// could not do this.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

constexpr std::size_t points = 1000000;
constexpr std::size_t designs = 9;  // every design of circuits 10 to 32 for 60-80j
constexpr long limitKb = 1000000;
constexpr long mostRssKb = 200 * 1024;

// The program's standard output as a stream, run with the limit on its address space.
FILE* startProgram(const std::string& form) {
    const std::string command = "ulimit -v " + std::to_string(limitKb) +
                                " && exec " MIVOK_EXE
                                " design --load 60-80j --freq 2GHz --sweep 1GHz:3GHz:" +
                                std::to_string(points) + " --" + form;
    return popen(command.c_str(), "r");
}

// The exit status of the program, and that it stayed within the memory it may use: the largest
// resident set of any child this test waited for (each test runs in a process of its own).
void expectCleanEnd(FILE* program) {
    const int status = pclose(program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, mostRssKb) << "peak resident set in KB";
}

// Counts the points of each sweep and checks that their frequencies rise from START to STOP.
class SweepCounter : public nlohmann::json_sax<nlohmann::json> {
public:
    std::vector<std::size_t> counts;
    bool rising = true;
    double first = 0;
    double last = 0;
    int version = 0;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t v) override { return integer(v); }
    bool number_unsigned(number_unsigned_t v) override {
        return integer(static_cast<number_integer_t>(v));
    }
    bool number_float(number_float_t v, const string_t&) override {
        if (inSweep() && depth_ == sweepDepth_ + 1 && key_ == "f_hz") {
            if (counts.back() == 1) {
                first = v;
            } else {
                rising = rising && v > last;
            }
            last = v;
        }
        return true;
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        ++depth_;
        if (inSweep() && depth_ == sweepDepth_ + 1) {
            ++counts.back();
        }
        return true;
    }
    bool key(string_t& k) override {
        key_ = k;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (key_ == "sweep" && !inSweep()) {
            sweepDepth_ = depth_;
            counts.push_back(0);
        }
        key_.clear();
        return true;
    }
    bool end_array() override {
        if (inSweep() && depth_ == sweepDepth_) {
            sweepDepth_ = -1;
        }
        return true;
    }
    bool parse_error(std::size_t at, const std::string&,
                     const nlohmann::detail::exception& e) override {
        ADD_FAILURE() << "byte " << at << ": " << e.what();
        return false;
    }

private:
    bool inSweep() const { return sweepDepth_ >= 0; }
    bool integer(number_integer_t v) {
        if (depth_ == 1 && key_ == "mivok") {
            version = static_cast<int>(v);
        }
        return true;
    }
    int depth_ = 0;
    int sweepDepth_ = -1;
    std::string key_;
};

TEST(BigOutput, AMillionPointsOfJsonInBoundedMemory) {
    if (sanitized) {
        GTEST_SKIP() << "skipped under AddressSanitizer, which reserves terabytes of shadow memory";
    }
    FILE* program = startProgram("json");
    ASSERT_NE(program, nullptr);
    SweepCounter counter;
    EXPECT_TRUE(nlohmann::json::sax_parse(program, &counter));
    expectCleanEnd(program);
    EXPECT_EQ(counter.version, 1);
    EXPECT_EQ(counter.counts, std::vector<std::size_t>(designs, points));
    EXPECT_TRUE(counter.rising);
    EXPECT_EQ(counter.first, 1e9);
    EXPECT_EQ(counter.last, 3e9);
}

TEST(BigOutput, AMillionPointsOfCsvInBoundedMemory) {
    if (sanitized) {
        GTEST_SKIP() << "skipped under AddressSanitizer, which reserves terabytes of shadow memory";
    }
    FILE* program = startProgram("csv");
    ASSERT_NE(program, nullptr);
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::size_t badRows = 0;
    std::string lastRow;
    while ((length = getline(&line, &capacity, program)) > 0) {
        const auto commas = static_cast<std::size_t>(std::count(line, line + length, ','));
        if (rows == 0) {
            columns = commas;
            EXPECT_EQ(std::strncmp(line, "circuit,name,", 13), 0);
        } else if (commas != columns || line[length - 1] != '\n') {
            ++badRows;
        }
        ++rows;
        if (rows == designs * points + 1) {
            lastRow.assign(line, static_cast<std::size_t>(length));
        }
    }
    std::free(line);
    expectCleanEnd(program);
    EXPECT_EQ(rows, designs * points + 1);
    EXPECT_EQ(badRows, 0u);
    // The last design's last point: 3 GHz, the last of the sweep.
    EXPECT_NE(lastRow.find(",3000000000,"), std::string::npos) << lastRow;
}

}  // namespace
