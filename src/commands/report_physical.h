#pragma once
// The physical lines of the designs made in a medium, in the table, the JSON and the CSV.

#include <string>
#include <vector>

#include "commands/report.h"
#include "commands/report_forms.h"

namespace mivok::commands {

// The medium's lines of the table's head ("medium ...", "feed ..."), empty without a medium.
std::string mediumHeadText(const DesignReport& report);
// The section below the designs: each design's lines and stubs, and what is not modelled.
std::string physicalTextSection(const DesignReport& report);

// How the widths and lengths of the medium are found, lines indented to the table's values.
std::string physicalBasisText(const MediumSetting& s);
// A part's width (or d), eeff, length as cut, open end and quasi-static Zo, "-" where it has
// none or the medium cannot make it.
std::vector<std::string> physicalPartCells(const PhysicalPart& p, int digits);
// A part in the JSON.
forms::Json physicalPartJson(const PhysicalPart& p);

// The JSON's "medium" object, and design k's "physical" array (input to load).
forms::Json mediumJson(const DesignReport& report);
forms::Json physicalJson(const DesignReport& report, std::size_t k);

// The JSON's "medium" object of an analysis.
forms::Json analysisMediumJson(const AnalysisInMedium& m);

// The CSV's columns of the physical lines (after stub_mm), and design k's fields of them.
std::vector<std::string> physicalCsvHead();
std::vector<std::string> physicalCsvFields(const DesignReport& report, std::size_t k);

}  // namespace mivok::commands
