#pragma once
// What the tests of the media share: the media they use, a run's JSON document, and a medium
// as the program reads it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/run_program.h"
#include "media/medium.h"

namespace mivok::testing {

inline const std::string fr4 = "microstrip:er=4.4,h=1.6mm,t=35um";
inline const std::string rg58 = "cable:zo=50,vf=0.66,loss=4.3dB/100m@10MHz,14.6dB/100m@100MHz";

// The JSON of a run that must succeed (null, and a failure, where it does not).
inline nlohmann::json jsonOf(const std::vector<std::string>& args) {
    const ProgramRun run = runProgram(args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return run.exitStatus == 0 ? nlohmann::json::parse(run.out) : nlohmann::json();
}

inline media::Medium mediumOf(const std::string& text) {
    const media::MediumParse parsed = media::parseMedium(text);
    EXPECT_TRUE(parsed.medium) << parsed.error;
    return parsed.medium.value_or(media::Medium{});
}

}  // namespace mivok::testing
