// The JSON and the CSV are written as they are formed: a sweep of several blocks on several
// threads reads back whole and in order, the two forms carry the same points, and a write that
// fails midway ends the run with status 1, its message, and what was written before it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "commands/run_program.h"

namespace {

using mivok::testing::ProgramRun;
using mivok::testing::runProgram;
using nlohmann::json;

// 9 designs of 9001 points: three blocks each, and enough points for the threads to form them.
const std::vector<std::string> longSweep{"design", "--load",  "60-80j",        "--freq",
                                         "2GHz",   "--sweep", "1GHz:3GHz:9001"};

std::vector<std::string> with(std::vector<std::string> args, const std::string& more) {
    args.push_back(more);
    return args;
}

std::vector<std::string> fieldsOf(const std::string& row) {
    std::vector<std::string> out;
    std::stringstream in(row);
    std::string field;
    while (std::getline(in, field, ',')) {
        out.push_back(field);
    }
    if (!row.empty() && row.back() == ',') {
        out.push_back("");
    }
    return out;
}

TEST(Streaming, ALongSweepReadsBackWholeInJsonAndCsvAlike) {
    const ProgramRun jsonRun = runProgram(with(longSweep, "--json"));
    ASSERT_EQ(jsonRun.exitStatus, 0) << jsonRun.err;
    const json document = json::parse(jsonRun.out);
    const ProgramRun csvRun = runProgram(with(longSweep, "--csv"));
    ASSERT_EQ(csvRun.exitStatus, 0) << csvRun.err;
    std::stringstream rows(csvRun.out);
    std::string line;
    ASSERT_TRUE(std::getline(rows, line));
    const std::vector<std::string> head = fieldsOf(line);
    const auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(head.begin(), head.end(), name) - head.begin());
    };
    const std::size_t name = column("name");
    const std::size_t f = column("f_hz");
    const std::size_t r = column("sweep_zin_r_ohm");
    const std::size_t vswr = column("vswr");
    ASSERT_LT(vswr, head.size());

    ASSERT_EQ(document["designs"].size(), 9u);
    for (const json& design : document["designs"]) {
        const json& sweep = design["sweep"];
        const std::string designName =
            "c" + std::to_string(design["circuit"].get<int>()) +
            (design["stub"].is_null() ? "" : "-" + design["stub"]["kind"].get<std::string>());
        ASSERT_EQ(sweep.size(), 9001u);
        EXPECT_EQ(sweep.front()["f_hz"], 1e9);
        EXPECT_EQ(sweep.back()["f_hz"], 3e9);
        for (std::size_t k = 0; k < sweep.size(); ++k) {
            ASSERT_TRUE(std::getline(rows, line));
            const std::vector<std::string> fields = fieldsOf(line);
            ASSERT_EQ(fields.size(), head.size()) << line;
            ASSERT_EQ(fields[name], designName) << k;
            // The CSV and the JSON give the same double, each in the shortest decimal that reads
            // back as it: never longer in the CSV than in the JSON where both use plain digits.
            ASSERT_EQ(std::strtod(fields[f].c_str(), nullptr), sweep[k]["f_hz"].get<double>());
            ASSERT_EQ(std::strtod(fields[r].c_str(), nullptr), sweep[k]["zin"]["r"].get<double>());
            ASSERT_EQ(std::strtod(fields[vswr].c_str(), nullptr), sweep[k]["vswr"].get<double>());
            for (const auto& [field, value] :
                 {std::pair{fields[r], sweep[k]["zin"]["r"]}, {fields[vswr], sweep[k]["vswr"]}}) {
                const std::string asJson = value.dump();
                if (asJson.find('e') == std::string::npos) {
                    ASSERT_LE(field.size(), asJson.size()) << field << " against " << asJson;
                }
            }
            if (k > 0) {
                ASSERT_GT(sweep[k]["f_hz"].get<double>(), sweep[k - 1]["f_hz"].get<double>());
            }
        }
    }
    EXPECT_FALSE(std::getline(rows, line)) << "a row after the last design's: " << line;
}

// The sweeps and the pieces of the output are formed on as many threads as asked; the bytes are
// the same for any number.
TEST(Streaming, OneThreadAndSeveralGiveTheSameBytes) {
    for (const std::string form : {"--json", "--csv", ""}) {  // "" the table
        SCOPED_TRACE(form);
        std::vector<std::string> args = longSweep;
        if (!form.empty()) {
            args.push_back(form);
        }
        std::vector<std::string> one = args;
        one.insert(one.end(), {"--threads", "1"});
        std::vector<std::string> several = args;
        several.insert(several.end(), {"--threads", "7"});
        const ProgramRun a = runProgram(one);
        const ProgramRun b = runProgram(several);
        ASSERT_EQ(a.exitStatus, 0) << a.err;
        ASSERT_EQ(b.exitStatus, 0) << b.err;
        EXPECT_GT(a.out.size(), 1000u);
        EXPECT_TRUE(a.out == b.out);
    }
}

// A reader that stops after 100,000 bytes of a long CSV: the program learns it at its next write.
TEST(Streaming, AWriteThatFailsMidwayLeavesWhatWasWrittenAndStatusOne) {
    char folder[] = "/tmp/mivok-streaming-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string command = std::string("bash -c '") + MIVOK_EXE +
                                " design --load 60-80j --freq 2GHz --sweep 1GHz:3GHz:100000 --csv"
                                " 2>" +
                                dir + "/err | head -c 100000 >" + dir +
                                "/out; echo ${PIPESTATUS[0]} >" + dir + "/status'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto read = [&](const std::string& name) {
        std::ifstream in(dir + "/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read("status"), "1\n");
    EXPECT_EQ(read("err"), "mivok: cannot write the output: Broken pipe\n");
    const std::string out = read("out");
    EXPECT_EQ(out.size(), 100000u);
    EXPECT_EQ(out.rfind("circuit,name,zo_ohm,", 0), 0u);
    for (const char* name : {"err", "out", "status"}) {
        std::remove((dir + "/" + name).c_str());
    }
    rmdir(folder);
}

TEST(Streaming, AFullDeviceIsAFailedWriteOfTheJson) {
    const std::string command = std::string(MIVOK_EXE) +
                                " design --load 60-80j --freq 2GHz --sweep 1GHz:3GHz:9001 --json"
                                " >/dev/full 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
