// The options of the designs for the band as read from the command line: --band, --vswr,
// --resolution, --tolerance, --ripple, --max-length and the topologies named in --circuits.

#include <algorithm>
#include <cmath>

#include "commands/band_designs.h"
#include "commands/command_options.h"
#include "commands/numbers.h"
#include "commands/report.h"
#include "commands/subcommands.h"

namespace mivok::commands {

namespace {

// The topologies in the order of the table before it is ranked.
const std::vector<std::string>& everyTopology() {
    static const std::vector<std::string> all = {
        "line",       "stub-at-load", "stub-at-input", "double-stub", "stepped-line", "binomial-2",
        "binomial-3", "binomial-4",   "chebyshev-2",   "chebyshev-3", "chebyshev-4"};
    return all;
}

// --band START:STOP: two frequencies, STOP above START.
std::optional<std::pair<double, double>> parseBand(const std::string& text, std::string& error) {
    const std::string expected = ": expected START:STOP, e.g. 2.40GHz:2.48GHz";
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
        error = "--band: " + inQuotes(text) + " is not a band" + expected;
        return std::nullopt;
    }
    const auto start = parseFrequency("--band", text.substr(0, colon), error);
    if (!start) {
        return std::nullopt;
    }
    const auto stop = parseFrequency("--band", text.substr(colon + 1), error);
    if (!stop) {
        return std::nullopt;
    }
    if (!(*stop > *start)) {
        error = "--band: " + inQuotes(text) + " does not end above its start" + expected;
        return std::nullopt;
    }
    return std::pair{*start, *stop};
}

// A number with an optional unit word after it ("1%", "1deg", "1"), or none.
std::optional<double> numberWithUnit(std::string text, const std::string& unit, bool& hadUnit) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    hadUnit = lower(text).ends_with(unit);
    if (hadUnit) {
        text.resize(text.size() - unit.size());
    }
    std::string ignored;
    const auto value = parsePositive("", text, "", ignored);
    if (!value && text == "0") {
        return 0.0;
    }
    return value;
}

// --tolerance Zo%,DEG: the impedances' relative and the lengths' absolute tolerance.
std::optional<optimise::Tolerance> parseTolerance(const std::string& text, std::string& error) {
    const std::size_t comma = text.find(',');
    bool percent = false;
    bool degrees = false;
    const auto zo = comma == std::string::npos
                        ? std::nullopt
                        : numberWithUnit(text.substr(0, comma), "%", percent);
    const auto deg = comma == std::string::npos
                         ? std::nullopt
                         : numberWithUnit(text.substr(comma + 1), "deg", degrees);
    if (!zo || !deg || !percent || *zo >= 100 || *deg >= 90) {
        error = "--tolerance: " + inQuotes(text) +
                " is not a tolerance: expected ZO%,DEG (the impedances' in percent below 100, "
                "the lengths' in degrees below 90), e.g. 1%,1deg";
        return std::nullopt;
    }
    return optimise::Tolerance{*zo / 100, *deg};
}

// A number above `low` and below `high` for an option.
std::optional<double> between(const char* option, const std::string& text, double low, double high,
                              const std::string& expected, std::string& error) {
    std::string ignored;
    const auto value = parsePositive(option, text, expected, ignored);
    if (!value || !(*value > low) || !(*value < high)) {
        error = std::string(option) + ": " + inQuotes(text) + " is not " + expected;
        return std::nullopt;
    }
    return value;
}

bool readNumbers(const DesignOptions& o, BandSettings& s, std::string& error) {
    if (!o.vswr.empty()) {
        const auto v =
            between("--vswr", o.vswr, 1, 100,
                    "a VSWR threshold: expected a number above 1 and below 100, e.g. 1.5", error);
        if (!v) {
            return false;
        }
        s.vswr = *v;
    }
    std::string ignored;
    const auto res = parsePair("--resolution", o.resolution, "", ignored);
    if (!res || !(res->first > 0) || !(res->second > 0) || res->first > 10 || res->second > 10) {
        error = "--resolution: " + inQuotes(o.resolution) +
                " is not a resolution: expected OHM,DEG, each above 0 and at most 10, e.g. "
                "0.1,0.1";
        return false;
    }
    s.resolution = {res->first, res->second};
    if (!o.tolerance.empty()) {
        s.tolerance = parseTolerance(o.tolerance, error);
        if (!s.tolerance) {
            return false;
        }
    }
    if (!o.ripple.empty()) {
        s.ripple = between("--ripple", o.ripple, 0, 1,
                           "a ripple: expected |Gamma| above 0 and below 1, e.g. 0.05", error);
        if (!s.ripple) {
            return false;
        }
    }
    if (!o.maxLength.empty()) {
        const auto m =
            between("--max-length", o.maxLength, 0, 360.0001,
                    "a length: expected degrees above 0 and at most 360, e.g. 120", error);
        if (!m) {
            return false;
        }
        s.maxDeg = *m;
    }
    return true;
}

}  // namespace

std::vector<std::string> topologiesNamed(const std::string& word) {
    const std::string w = lower(word);
    if (w == "double-stub" || w == "stepped-line") {
        return {w};
    }
    for (const std::string taper : {"binomial", "chebyshev"}) {
        if (w == taper) {
            return {taper + "-2", taper + "-3", taper + "-4"};
        }
        for (const char n : {'2', '3', '4'}) {
            if (w == taper + "-" + n) {
                return {w};
            }
        }
    }
    return {};
}

int placesOf(double step) {
    for (int places = 0; places < 9; ++places) {
        const double scaled = step * std::pow(10.0, places);
        if (std::abs(scaled - std::round(scaled)) < 1e-9 * std::max(1.0, scaled)) {
            return places;
        }
    }
    return 9;
}

std::optional<BandSettings> readBandSettings(const DesignOptions& o,
                                             const std::vector<std::string>& topologies,
                                             bool haveFrequency, std::string& error) {
    BandSettings s;
    s.optimise = o.optimise;
    if (!readNumbers(o, s, error)) {
        return std::nullopt;
    }
    if (!o.band.empty()) {
        s.bandText = o.band;
        s.bandHz = parseBand(o.band, error);
        if (!s.bandHz) {
            return std::nullopt;
        }
    }
    if (!o.optimise && o.band.empty() && topologies.empty()) {
        // Options that only designs for the band use are refused where there are none.
        for (const auto& [name, value] : {std::pair{"--vswr", &o.vswr},
                                          {"--tolerance", &o.tolerance},
                                          {"--ripple", &o.ripple},
                                          {"--max-length", &o.maxLength}}) {
            if (!value->empty()) {
                error = std::string(name) +
                        ": used by the designs for the band, expected --optimise, --band or a "
                        "topology in --circuits (e.g. double-stub)";
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
    if (!haveFrequency) {
        error = std::string("--freq: needed with ") +
                (o.optimise        ? "--optimise"
                 : !o.band.empty() ? "--band"
                                   : "--circuits " + topologies.front()) +
                ", whose designs are chosen over a band around the design frequency, expected "
                "e.g. --freq 2.4GHz";
        return std::nullopt;
    }
    s.allTopologies = o.circuits == DesignOptions{}.circuits;
    s.topologies = s.allTopologies ? everyTopology() : topologies;
    return s;
}

bool bandDesignsAsked(const BandSettings& settings, const DesignReport& report,
                      std::string& error) {
    if (!(report.designCase.zoMin > 0)) {
        error =
            "--zo-limits: a Zomin of 0: the designs for the band need lines of Zo above 0, "
            "expected e.g. --zo-limits 15,150";
        return false;
    }
    if (!(report.outcome.desired.real() > 0)) {
        error =
            "--input: a desired input without resistance: the designs for the band are "
            "matched to R > 0, expected e.g. --input 50";
        return false;
    }
    if (!settings.bandHz || !report.file) {
        return true;
    }
    const std::vector<double>& f = report.file->data.frequencyHz;
    if (settings.bandHz->first < f.front() || settings.bandHz->second > f.back()) {
        error = "--band " + typedText(settings.bandText) + " is outside " + report.file->name +
                " " + rangeText(report.file->data);
        return false;
    }
    return true;
}

}  // namespace mivok::commands
