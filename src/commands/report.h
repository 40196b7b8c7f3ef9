#pragma once
// What a command prints: the text table for people, JSON (schema version 1) and CSV for
// programs. The table is formed whole before it is written; the JSON and the CSV are written as
// they are formed, each sweep block by block, so that a million points need little memory.

#include <optional>
#include <string>
#include <vector>

#include "commands/analyze.h"
#include "commands/analyze_medium.h"
#include "commands/band_designs.h"
#include "commands/design.h"
#include "commands/medium_option.h"
#include "commands/physical_lines.h"
#include "commands/response.h"
#include "commands/stream.h"
#include "touchstone/touchstone.h"

namespace mivok::commands {

inline constexpr int schemaVersion = 1;

// The significant digits of the table's impedances and angles (--digits), and the columns it
// is folded to.
inline constexpr int defaultTableDigits = 6;
inline constexpr int minTableDigits = 3;
inline constexpr int maxTableDigits = 17;
inline constexpr std::size_t tableWidth = 80;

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
    int digits = defaultTableDigits;  // of the table
    // With --medium: the medium, and the physical lines of each design of outcome.designs.
    std::optional<MediumSetting> medium;
    std::vector<PhysicalDesign> physical;
    // The designs for the band, when asked for (--optimise, --band, a topology by name): the
    // table is then theirs.
    std::optional<BandDesigns> bandDesigns;
};

struct AnalysisReport {
    AnalysisCase analysisCase;
    AnalysisOutcome outcome;
    // With a design frequency (modes input and sparams): the transformer over the band.
    std::optional<BandReport> band;
    std::optional<AnalysisInMedium> medium;  // with --medium
};

// Write the output to `out`; false when a write failed, which leaves the output cut short.
bool writeDesignOutput(const DesignReport& report, OutputForm form, OutputStream& out);
bool writeAnalysisOutput(const AnalysisReport& report, OutputForm form, OutputStream& out);

// The circuit a typed load is over a band ("series R-C model of the load"); "" for a file's.
std::string loadModelText(const DesignReport& report);

// The names the JSON gives: "open" / "shorted", "load" / "input", and the analysis modes.
std::string_view stubKindName(bool open);
std::string_view modeName(AnalysisMode mode);

}  // namespace mivok::commands
