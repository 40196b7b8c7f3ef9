#include "commands/physical_lines.h"

#include <cmath>

#include "commands/numbers.h"

namespace mivok::commands {

namespace {

// The width for zo at f0 and the line it makes; the refusal when the medium cannot make it.
PhysicalPart madeFor(const MediumSetting& s, PartKind kind, double zo) {
    PhysicalPart p;
    p.kind = kind;
    p.zo = zo;
    const media::Synthesis w = media::synthesiseWidth(s.medium, zo, s.f0Hz, media::ZoBasis::atF0);
    if (!w.ok()) {
        p.refusal = w.refusal;
        return p;
    }
    p.width = w.width;
    p.zoQuasiStatic = w.zoQuasiStatic;
    p.eeff = w.eeffAtF0;
    p.line = media::propagation(s.medium, w.width, s.f0Hz);
    return p;
}

// An open microstrip stub is cut shorter by its open end's extension: one shorter than that
// cannot be made.
void shortenOpenEnd(const MediumSetting& s, PhysicalPart& p) {
    if (p.kind != PartKind::openStub || !p.refusal.empty()) {
        return;
    }
    p.openEndM = media::openEndExtension(s.medium, p.width);
    if (p.openEndM && p.builtM() < 0) {
        p.refusal = "the open stub of " + fixedText(p.lengthM * 1e3, 2) +
                    " mm is shorter than its open end's extension of " +
                    fixedText(*p.openEndM * 1e3, 2) + " mm";
    }
}

// A part that loses more than this at f0 hides all that lies beyond it, and its hyperbolic
// functions run out of range: the medium does not make it.
constexpr double maxPartLossDb = 200;

void checkLoss(PhysicalPart& p) {
    if (!p.refusal.empty()) {
        return;
    }
    const double lossDb = p.line.gamma.real() * p.lengthM * 20 / std::log(10.0);
    if (!(lossDb <= maxPartLossDb)) {
        p.refusal = "it loses " + fixedText(lossDb, 0) + " dB at f0, more than " +
                    fixedText(maxPartLossDb, 0) + " dB";
    }
}

}  // namespace

std::string_view partName(PartKind kind) {
    switch (kind) {
    case PartKind::line: return "line";
    case PartKind::openStub: return "open stub";
    case PartKind::shortedStub: return "shorted stub";
    case PartKind::feed: return "feed";
    }
    return "line";
}

PhysicalPart physicalPart(const MediumSetting& s, PartKind kind, double zo, double deg) {
    PhysicalPart p = madeFor(s, kind, zo);
    p.deg = deg;
    if (p.refusal.empty()) {
        p.lengthM = media::physicalLength(deg, p.eeff, s.f0Hz);
    }
    checkLoss(p);
    shortenOpenEnd(s, p);
    return p;
}

PhysicalPart physicalPartOfLength(const MediumSetting& s, PartKind kind, double zo,
                                  double lengthM) {
    PhysicalPart p = madeFor(s, kind, zo);
    p.lengthM = lengthM;
    // The inverse of physicalLength, so that a length given comes back from its degrees.
    if (p.refusal.empty()) {
        p.deg = lengthM / media::physicalLength(1, p.eeff, s.f0Hz);
    }
    checkLoss(p);
    shortenOpenEnd(s, p);
    return p;
}

PhysicalDesign withFeed(const MediumSetting& s, PhysicalDesign d) {
    if (s.feed) {
        d.parts.push_back(physicalPartOfLength(s, PartKind::feed, s.feed->zo, s.feed->lengthM));
    }
    for (const PhysicalPart& p : d.parts) {
        if (!p.refusal.empty()) {
            d.refusal = s.medium.kind == media::MediumKind::cable
                            ? p.refusal
                            : "the " + std::string(partName(p.kind)) + " of " +
                                  roundedText(p.zo, 6) + " Ohm: " + p.refusal;
            break;
        }
    }
    return d;
}

PhysicalDesign physicalDesign(const MediumSetting& s, double zo, double bo,
                              std::optional<PartKind> stub, double zs, double bs,
                              bool stubAtInput) {
    PhysicalDesign d;
    d.parts.push_back(physicalPart(s, PartKind::line, zo, bo));
    if (stub) {
        const PhysicalPart p = physicalPart(s, *stub, zs, bs);
        d.parts.insert(stubAtInput ? d.parts.begin() : d.parts.end(), p);
    }
    return withFeed(s, std::move(d));
}

std::complex<double> lossyInput(const PhysicalDesign& d, std::complex<double> load, bool feed) {
    media::Port port = media::Port::impedance(load);
    for (auto p = d.parts.rbegin(); p != d.parts.rend(); ++p) {
        if (p->kind == PartKind::feed && !feed) {
            continue;
        }
        if (p->shunt()) {
            const auto end =
                p->kind == PartKind::openStub ? media::StubEnd::open : media::StubEnd::shorted;
            port = media::inParallel(port, media::stubInput(p->line, p->lengthM, end));
        } else {
            port = media::throughLine(p->line, p->lengthM, port);
        }
    }
    return port.v / port.i;
}

media::Abcd transformerAbcd(const PhysicalDesign& d) {
    media::Abcd m;
    for (const PhysicalPart& p : d.parts) {
        if (p.kind == PartKind::feed) {
            continue;
        }
        if (p.shunt()) {
            const auto end =
                p.kind == PartKind::openStub ? media::StubEnd::open : media::StubEnd::shorted;
            m = m * media::shuntAbcd(media::stubInput(p.line, p.lengthM, end));
        } else {
            m = m * media::lineAbcd(p.line, p.lengthM);
        }
    }
    return m;
}

}  // namespace mivok::commands
