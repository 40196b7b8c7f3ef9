#pragma once
// The two subcommands: their options on the command line, and the run of each from them.

#include <string>

#include "commands/command_options.h"
#include "commands/medium_option.h"

namespace mivok::commands {

struct DesignOptions {
    CommonOptions common;
    std::string load;
    std::string loadFormat;
    std::string loadFile;
    std::string input = "50";
    std::string inputFormat;
    std::string stubZo = "50";
    std::string lineZo = "50";
    std::string zoLimits = "15,150";
    std::string circuits = "10,21,22,31,32";
    std::string vf = "1";
    std::string digits = "6";
    MediumOptions medium;
    // The designs for the band (see band_designs.h).
    bool optimise = false;
    std::string band;
    std::string vswr;
    std::string resolution = "0.1,0.1";
    std::string tolerance;
    std::string ripple;
    std::string maxLength;
};

struct AnalyzeOptions {
    CommonOptions common;
    std::string circuit;
    std::string line;
    std::string stub;
    std::string stubKind;
    std::string mode;
    std::string load;
    std::string loadFormat;
    std::string measured;
    std::string inputFormat;
    std::string generator;
    std::string generatorFormat;
    std::string design;  // --design FILE.json and --pick N
    std::string pick;
    MediumOptions medium;
};

// The subcommand and its options on `app`; the parsed words land in `o`.
CLI::App* addDesignCommand(CLI::App& app, DesignOptions& o);
CLI::App* addAnalyzeCommand(CLI::App& app, AnalyzeOptions& o);

// The run of a parsed subcommand: its output to write, or the line of its failure.
Result runDesignCommand(const DesignOptions& o);
Result runAnalyzeCommand(const AnalyzeOptions& given);

}  // namespace mivok::commands
