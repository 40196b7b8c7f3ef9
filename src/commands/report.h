#pragma once
// What a command prints: the text table for people, JSON (schema version 1) and CSV for
// programs. Each is formed whole before anything is written, so that a failure never leaves
// half a table.

#include <optional>
#include <string>
#include <vector>

#include "commands/analyze.h"
#include "commands/design.h"
#include "commands/response.h"
#include "touchstone/touchstone.h"

namespace mivok::commands {

inline constexpr int schemaVersion = 1;

enum class OutputForm { text, json, csv };

// A load taken from a Touchstone file: the file's data and the point used or interpolated.
struct FileLoad {
    std::string name;
    touchstone::OnePort data;
    touchstone::PointAt point;
    double reflection = 0;  // |S11| of the load referred to the file's reference
};

struct DesignReport {
    DesignCase designCase;
    std::optional<Termination> typedLoad;  // the load as given, when it was typed
    std::optional<FileLoad> file;
    DesignOutcome outcome;
    std::vector<std::string> warnings;
    // With a design frequency: every design over the band, in the order of outcome.designs.
    std::optional<BandReport> band;
};

struct AnalysisReport {
    AnalysisCase analysisCase;
    AnalysisOutcome outcome;
    // With a design frequency (modes input and sparams): the transformer over the band.
    std::optional<BandReport> band;
};

std::string designOutput(const DesignReport& report, OutputForm form);
std::string analysisOutput(const AnalysisReport& report, OutputForm form);

// The names the JSON gives: "open" / "shorted", "load" / "input", and the analysis modes.
std::string_view stubKindName(bool open);
std::string_view modeName(AnalysisMode mode);

}  // namespace mivok::commands
