// The notation of a medium fed arbitrary text, and every medium it accepts put through the
// width synthesis, the validity check and the line's properties at a few Zo and frequencies.
// Besides "no crash", each answer is checked against what the media promise:
// - a refusal of the notation is one non-empty line that starts with "--medium: ";
// - a synthesised width is a finite width above 0 (a cable's is 0) with finite Zo and effective
// permittivity
//   (above 0), and its Zo is the Zo asked for; a refused synthesis is one non-empty line;
// - where `checkValidity` passes a width, the line's Zo, effective permittivity, open end and
//   (lossy or not) propagation constant and Zo are finite;
// - no message shows a made-up number (nan or inf) that the input did not say itself.

#include <cctype>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "media/lossy.h"
#include "media/medium.h"
#include "media/physical.h"

namespace {

namespace media = mivok::media;

[[noreturn]] void breach(std::string_view text, const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "medium \"%s\": %s\n", media::quoted(text).c_str(), what);
    if (!detail.empty()) {
        std::fprintf(stderr, "detail: %s\n", detail.c_str());
    }
    std::abort();
}

// "nan" or "inf" as a word of its own, as printf writes them.
bool showsMadeUpNumber(const std::string& line) {
    for (std::size_t i = 0; i + 3 <= line.size(); ++i) {
        const std::string_view word(line.data() + i, 3);
        if (word != "nan" && word != "inf") {
            continue;
        }
        const bool startsWord = i == 0 || !std::isalpha(static_cast<unsigned char>(line[i - 1]));
        const bool endsWord =
            i + 3 == line.size() || !std::isalpha(static_cast<unsigned char>(line[i + 3]));
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

// Whether the input itself says "nan" or "inf" anywhere (in any case): a message that quotes
// it may then say so too.
bool mentionsMadeUpNumber(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos;
}

void checkLine(std::string_view text, const std::string& line, const char* what) {
    if (line.empty() || line.find_first_of("\r\n") != std::string::npos ||
        (showsMadeUpNumber(line) && !mentionsMadeUpNumber(text))) {
        breach(text, what, line);
    }
}

bool finite(double v) { return std::isfinite(v); }
bool finite(media::Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// A width the formulas accept has finite properties at fHz.
void checkWidth(std::string_view text, const media::Medium& m, double width, double fHz) {
    const std::string refusal = media::checkValidity(m, width, fHz);
    if (!refusal.empty()) {
        checkLine(text, refusal, "a refusal of a width is not one clean line");
        return;
    }
    const media::LineProperties q = media::quasiStatic(m, width);
    const media::LineProperties f = media::atFrequency(m, width, fHz);
    if (!finite(q.zo) || !finite(q.eeff) || !finite(f.zo) || !finite(f.eeff) || !(q.zo > 0) ||
        !(f.zo > 0) || !(q.eeff > 0) || !(f.eeff > 0)) {
        char detail[160];
        std::snprintf(detail, sizeof detail, "width %.17g at %.17g Hz: Zo %g/%g, eeff %g/%g", width,
                      fHz, q.zo, f.zo, q.eeff, f.eeff);
        breach(text, "a valid width has a Zo or eeff that is not finite and above 0", detail);
    }
    if (const auto open = media::openEndExtension(m, width); open && !finite(*open)) {
        breach(text, "a valid width has an open end that is not finite");
    }
    const media::Propagation p = media::propagation(m, width, fHz);
    if (!finite(p.gamma) || !finite(p.zo)) {
        char detail[120];
        std::snprintf(detail, sizeof detail, "width %.17g at %.17g Hz", width, fHz);
        breach(text, "a valid width has a propagation constant or Zo that is not finite", detail);
    }
}

void checkSynthesis(std::string_view text, const media::Medium& m, double zo, double fHz,
                    media::ZoBasis basis) {
    const media::Synthesis s = media::synthesiseWidth(m, zo, fHz, basis);
    if (!s.ok()) {
        checkLine(text, s.refusal, "a refused synthesis is not one clean line");
        return;
    }
    const double back = basis == media::ZoBasis::quasiStatic ? s.zoQuasiStatic : s.zoAtF0;
    char detail[200];
    std::snprintf(detail, sizeof detail,
                  "Zo %.17g at %.17g Hz: width %.17g, Zo %.17g/%.17g, eeff %.17g", zo, fHz, s.width,
                  s.zoQuasiStatic, s.zoAtF0, s.eeffAtF0);
    // A cable has no width: it is its own line.
    const bool widthOk = m.kind == media::MediumKind::cable ? s.width == 0 : s.width > 0;
    if (!finite(s.width) || !widthOk || !finite(s.zoQuasiStatic) || !finite(s.zoAtF0) ||
        !finite(s.eeffAtF0) || !(s.eeffAtF0 > 0)) {
        breach(text, "a synthesised width is not finite, or its Zo or eeff is not", detail);
    }
    if (!(std::fabs(back - zo) <= 1e-6 * zo)) {
        breach(text, "a synthesised width does not give the Zo asked for", detail);
    }
    checkWidth(text, m, s.width, fHz);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const media::MediumParse parsed = media::parseMedium(text);
    if (!parsed.medium) {
        checkLine(text, parsed.error, "a refusal of the notation is not one clean line");
        if (parsed.error.rfind("--medium: ", 0) != 0) {
            breach(text, "a refusal of the notation does not start with the option", parsed.error);
        }
        return 0;
    }
    if (!parsed.error.empty()) {
        breach(text, "an accepted medium comes with an error", parsed.error);
    }
    const media::Medium& m = *parsed.medium;
    for (const double fHz : {1e6, 1e9, 2.4e9, 30e9}) {
        for (const double zo : {10.0, 50.0, 150.0}) {
            checkSynthesis(text, m, zo, fHz, media::ZoBasis::quasiStatic);
            checkSynthesis(text, m, zo, fHz, media::ZoBasis::atF0);
        }
        // Widths at the edges of the ranges of each medium's formulas and beyond them.
        const double scale = m.kind == media::MediumKind::stripline ? m.b
                             : m.kind == media::MediumKind::cpw     ? m.s
                             : m.kind == media::MediumKind::coax    ? m.outerD
                                                                    : m.h;
        for (const double ratio : {1e-7, 1e-3, 0.01, 0.1, 0.5, 0.999, 1.0, 10.0, 100.0, 1e4}) {
            checkWidth(text, m, ratio * scale, fHz);
        }
    }
    return 0;
}
