// The notation parsers of the command line fed arbitrary text: the input is cut at its NUL bytes
// (which no argument can hold) into a few strings, and each string is read as an impedance, a
// format, a termination in the R+jX notation and in each of the eight formats, a pair, a number
// above 0, a frequency and a sweep; the first string also names the format of the second.
// Besides "no crash", each answer is checked against what the parser promises:
// - an accepted impedance, pair or number is finite, a number above 0 is above 0, a termination
//   fits a float as 0 or a normal number and keeps the format asked for, an impedance level is
//   a normal number of a float above 0, an analysed line's Zo from 1e-15 to 1e15 Ohm, a
//   frequency from 1 Hz to 1e15 Hz;
// - an accepted sweep has finite ends, STOP above START, 2 to 10^6 points, and (for a few
//   thousand points) finite frequencies from START that increase;
// - a refusal is one non-empty line that starts with the option's name.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "band/sweep.h"
#include "commands/notation.h"

namespace {

namespace commands = mivok::commands;

constexpr std::string_view option = "--load";

[[noreturn]] void breach(std::string_view text, const char* what, const std::string& error = {}) {
    std::fprintf(stderr, "notation \"%.*s\": %s\n", static_cast<int>(text.size()), text.data(),
                 what);
    if (!error.empty()) {
        std::fprintf(stderr, "message: %s\n", error.c_str());
    }
    std::abort();
}

void checkRefusal(std::string_view text, const std::string& error, std::string_view name) {
    if (error.empty() || error.find_first_of("\r\n") != std::string::npos ||
        error.rfind(name, 0) != 0) {
        breach(text, "a refusal is not one line that starts with the option", error);
    }
}

void checkTermination(std::string_view text, mivok::model::TerminationFormat format) {
    std::string error;
    const auto t = commands::parseTermination(option, text, format, error);
    if (!t) {
        checkRefusal(text, error, option);
        return;
    }
    const auto normal = [](float v) { return v == 0 || std::isnormal(v); };
    if (!std::isfinite(t->p) || !std::isfinite(t->q) || !normal(t->p) || !normal(t->q)) {
        breach(text, "an accepted termination is not 0 or a normal number");
    }
    if (t->format != (format == 0 ? 5 : format)) {
        breach(text, "an accepted termination has another format");
    }
}

void checkSweep(std::string_view text) {
    std::string error;
    const auto sweep = commands::parseSweep(text, error);
    if (!sweep) {
        checkRefusal(text, error, "--sweep");
        return;
    }
    if (!(sweep->startHz >= commands::minFrequencyHz) ||
        !(sweep->stopHz <= commands::maxFrequencyHz) || !(sweep->stopHz > sweep->startHz) ||
        sweep->points < 2 || sweep->points > mivok::band::maxSweepPoints ||
        mivok::band::sweepError(*sweep)) {
        breach(text, "an accepted sweep is not a band of 2 to 10^6 points");
    }
    if (sweep->points > 4096) {
        return;
    }
    const std::vector<double> f = mivok::band::frequencies(*sweep);
    if (f.size() != sweep->points || f.front() != sweep->startHz) {
        breach(text, "the sweep's frequencies do not start at START in N points");
    }
    for (std::size_t k = 0; k < f.size(); ++k) {
        if (!std::isfinite(f[k]) || (k > 0 && !(f[k] > f[k - 1]))) {
            breach(text, "the sweep's frequencies are not finite and increasing");
        }
    }
}

void checkOne(std::string_view text) {
    if (const auto z = commands::parseImpedance(text)) {
        if (!std::isfinite(z->real()) || !std::isfinite(z->imag())) {
            breach(text, "an accepted impedance is not finite");
        }
    }
    std::string error;
    if (const auto format = commands::parseFormat("--load-format", text, error)) {
        if (*format < 1 || *format > 8) {
            breach(text, "an accepted format is not 1 to 8");
        }
    } else {
        checkRefusal(text, error, "--load-format");
    }
    for (mivok::model::TerminationFormat format = 0; format <= 8; ++format) {
        checkTermination(text, format);
    }
    error.clear();
    if (const auto pair = commands::parsePair("--line", text, "Zo,bo", error)) {
        if (!std::isfinite(pair->first) || !std::isfinite(pair->second)) {
            breach(text, "an accepted pair is not finite");
        }
    } else {
        checkRefusal(text, error, "--line");
    }
    error.clear();
    if (const auto level = commands::parseOhm("--ref", text, "Ohm", error)) {
        if (!std::isnormal(static_cast<float>(*level)) || !(*level > 0)) {
            breach(text, "an accepted impedance level is not a normal number above 0");
        }
    } else {
        checkRefusal(text, error, "--ref");
    }
    error.clear();
    if (const auto line = commands::parseOhmPair("--line", text, "Zo,bo", false, error)) {
        if (!(line->first >= 1e-15) || !(line->first <= 1e15) || !std::isfinite(line->second)) {
            breach(text, "an accepted line is not a Zo from 1e-15 to 1e15 Ohm and a length");
        }
    } else {
        checkRefusal(text, error, "--line");
    }
    error.clear();
    if (const auto value = commands::parsePositive("--vf", text, "a factor", error)) {
        if (!std::isfinite(*value) || !(*value > 0)) {
            breach(text, "an accepted number above 0 is not one");
        }
    } else {
        checkRefusal(text, error, "--vf");
    }
    error.clear();
    if (const auto hertz = commands::parseFrequency("--freq", text, error)) {
        if (!(*hertz >= commands::minFrequencyHz) || !(*hertz <= commands::maxFrequencyHz)) {
            breach(text, "an accepted frequency is outside 1 Hz to 1e15 Hz");
        }
        if (commands::frequencyText(*hertz).empty()) {
            breach(text, "an accepted frequency has no text");
        }
    } else {
        checkRefusal(text, error, "--freq");
    }
    checkSweep(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (parts.size() < 4) {
        const std::size_t nul = input.find('\0', pos);
        parts.push_back(input.substr(pos, nul == std::string_view::npos ? nul : nul - pos));
        if (nul == std::string_view::npos) {
            break;
        }
        pos = nul + 1;
    }
    for (const std::string_view part : parts) {
        checkOne(part);
    }
    if (parts.size() >= 2) {
        std::string error;
        if (const auto format = commands::parseFormat("--load-format", parts[0], error)) {
            checkTermination(parts[1], *format);
        }
    }
    return 0;
}
