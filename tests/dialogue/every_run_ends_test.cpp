// Whatever is typed, a finite script ends the run: every cycle of the stations passes a read,
// and the run ends with the stop line or with the error report, with exit status 0.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dialogue/dialogue_run.h"

namespace mivok::testing {
namespace {

TEST(EveryRunEnds, ScriptsOfMenuAnswersAndBadValuesAllEnd) {
    // Menu numbers listed and unlisted, circuit numbers, and terminations that cannot be
    // formed; now and then an unreadable answer, which ends the run at a read without a resume
    // point.
    const char* const answers[] = {
        "",      "0",   "1",    "2",     "3",     "4",      "5",       "6",    "7",       "9",
        "-1",    "10",  "20",   "25",    "30",    "35",     "32",      "-25",  "50",      "50,0",
        "100,0", "0,0", "1,90", "50,90", "99999", "-32768", "  5   6", ",120", "1,-1e-3", "3,4"};
    const char* const unreadable[] = {"x", "1e40", "5o"};
    const std::size_t answerCount = sizeof answers / sizeof answers[0];
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;  // a fixed sequence on every platform
        return seed >> 8;
    };
    std::vector<int> entered(static_cast<std::size_t>(Station::end) + 1);
    for (int run = 0; run < 400; ++run) {
        SCOPED_TRACE(run);
        std::vector<std::string> script;
        for (int n = 0; n < 80; ++n) {
            const std::uint32_t pick = next();
            script.emplace_back(pick % 50 == 0 ? unreadable[pick % 3]
                                               : answers[pick % answerCount]);
        }
        DialogueRun r(script);
        std::size_t linesAtLastStation = 0;
        int stationsWithoutRead = 0;
        const int status =
            dialogue::runStations(r.console, r.screen, r.state, Station::banner, [&](Station s) {
                stationsWithoutRead =
                    r.source.linesRead() == linesAtLastStation ? stationsWithoutRead + 1 : 0;
                linesAtLastStation = r.source.linesRead();
                ++entered[static_cast<std::size_t>(s)];
                if (stationsWithoutRead > 100) {
                    // A cycle without a read would never end: stop the test program here.
                    std::fprintf(stderr, "run %d loops at %s\n", run,
                                 std::string(dialogue::stationName(s)).c_str());
                    std::abort();
                }
            });
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(r.console.ended());
        const auto lines = r.lines();
        ASSERT_GE(lines.size(), 2u);
        const std::string& last = lines.end()[-2];
        EXPECT_TRUE(last == "Stop - Program terminated." || last.rfind("  Error Code ", 0) == 0)
            << last;
    }
    // The scripts reach every station of the dialogue.
    for (std::size_t s = 0; s < static_cast<std::size_t>(Station::end); ++s) {
        EXPECT_GT(entered[s], 0) << dialogue::stationName(static_cast<Station>(s));
    }
}

}  // namespace
}  // namespace mivok::testing
