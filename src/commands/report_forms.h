#pragma once
// The parts the output forms are made of, shared by the design's and the analysis's outputs:
// JSON values of numbers, impedances and bands; CSV rows; text tables; and the sweeps of the
// JSON and the CSV as pieces, formed again block by block as they are written.

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/notation.h"
#include "commands/response.h"
#include "commands/stream.h"

namespace mivok::commands::forms {

using Json = nlohmann::ordered_json;

// JSON has no infinity and no use for -0: an infinite value is null, -0 is 0. A float is
// written as its shortest decimal.
Json number(double value);
Json number(float value);
Json optionalNumber(const std::optional<double>& value);
Json impedance(double r, double x);
Json impedance(float r, float x);
// A termination as given: its format's name and its two numbers.
Json given(const Termination& t);

// R + jX for people ("60-80j"), or "open"; with its unit, or "open circuit".
std::string complexText(float r, float x);
std::string complexText(double r, double x);
std::string ohms(float r, float x);
std::string ohms(double r, double x);

// A CSV field, quoted where it must be, and a row of them with its line end.
std::string csvField(std::string text);
std::string csvRow(const std::vector<std::string>& fields);
// Columns padded to their widest cell, two blanks apart.
std::string table(const std::vector<std::vector<std::string>>& rows);
// The table in parts of at most `width` columns, one below the other, each beginning with the
// first `keys` columns; the columns after them come in `groups` (their counts) that a part keeps
// together where they fit.
std::string foldedTable(const std::vector<std::vector<std::string>>& rows, std::size_t keys,
                        const std::vector<std::size_t>& groups, std::size_t width);
std::string optionalText(const std::optional<double>& value);

// --- over the band ---

Json bandJson(const std::optional<band::Band>& b);
Json bandwidthJson(const band::Bandwidth& b);
Json bandRangeJson(const std::optional<BandReport>& band);

// A sweep of a JSON document: the design and the frequencies it is formed at. The document
// holds a marker in its place (see addBand) until jsonPieces puts the sweep there.
struct SweepSource {
    const BandDesign* design = nullptr;
    std::shared_ptr<const band::SweepPlan> plan;  // none where the design keeps its sweep
};
// The source of the sweep of `band.designs[k]`.
SweepSource sweepSource(const BandReport& band, std::size_t k);
using Sweeps = std::vector<SweepSource>;
std::string sweepMarker(std::size_t k);

// What a design or an analysed transformer gains over the band: its rank, its bandwidth and,
// with --sweep, the marker of its sweep.
void addBand(Json& out, const BandDesign* d, const BandReport* report, Sweeps& sweeps);
// The document as pieces, each sweep in the place of its marker.
std::vector<Piece> jsonPieces(const Json& document, const Sweeps& sweeps);

// A band as a percentage of f0 for the table; ">" where it reaches an end of the sweep.
std::string bandText(const std::optional<band::Band>& b);
std::string bandLine(const BandReport& band);

// The CSV head with the band's columns (and the sweep's, with --sweep) before its last one,
// and the rows of one design: one, or with --sweep one per point.
std::vector<std::string> csvHead(std::vector<std::string> head, const BandReport* report);
void addCsvRows(std::vector<Piece>& pieces, std::vector<std::string> fields, const BandDesign* d,
                const BandReport* report);

// The pieces written in order; their sweeps are formed on several threads (at most 8, and no
// more than --threads) when they are long.
bool writeStreamed(const std::vector<Piece>& pieces, const std::optional<BandReport>& band,
                   OutputStream& out);

}  // namespace mivok::commands::forms
