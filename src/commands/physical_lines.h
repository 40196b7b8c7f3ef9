#pragma once
// The lines and stubs of a transformer made in a medium: each one's width (or a coax's inner
// diameter) for its Zo at f0, its effective permittivity and physical length at f0, an open
// microstrip stub shortened by its open end's extension, and the input of the whole transformer
// with the medium's loss.

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "commands/medium_option.h"
#include "media/lossy.h"

namespace mivok::commands {

enum class PartKind { line, openStub, shortedStub, feed };

struct PhysicalPart {
    PartKind kind = PartKind::line;
    double zo = 0;        // the Zo the width is made for (at f0)
    double deg = 0;       // electrical length at f0
    std::string refusal;  // why the medium cannot make it; empty when it can
    double width = 0;     // m (coax: the inner conductor's diameter)
    double zoQuasiStatic = 0;
    double eeff = 1;                 // at f0
    double lengthM = 0;              // of the electrical length, before an open end's extension
    std::optional<double> openEndM;  // the extension subtracted from an open stub
    media::Propagation line;         // at f0, with the medium's loss
    bool shunt() const { return kind == PartKind::openStub || kind == PartKind::shortedStub; }
    // What is cut: the length less the open end's extension.
    double builtM() const { return lengthM - openEndM.value_or(0); }
};

// The parts of one transformer, from its input to its load (the feed last).
struct PhysicalDesign {
    std::vector<PhysicalPart> parts;
    std::string refusal;  // the first part's refusal, "" when the medium makes them all
    bool made() const { return refusal.empty(); }
};

// A line or stub of `zo` and `deg` at f0 in the medium.
PhysicalPart physicalPart(const MediumSetting& s, PartKind kind, double zo, double deg);
// The same part with its physical length given (m), its electrical length following from it.
PhysicalPart physicalPartOfLength(const MediumSetting& s, PartKind kind, double zo, double lengthM);

// The transformer's parts (the feed added last): `stubAtInput` puts the stub before the line.
PhysicalDesign physicalDesign(const MediumSetting& s, double zo, double bo,
                              std::optional<PartKind> stub, double zs, double bs, bool stubAtInput);
PhysicalDesign withFeed(const MediumSetting& s, PhysicalDesign d);

// The input impedance of the parts terminated in `load`, with the medium's loss; the feed
// included when `feed` is true.
std::complex<double> lossyInput(const PhysicalDesign& d, std::complex<double> load, bool feed);
// The ABCD matrix of the transformer's parts, the feed left out, port 1 the input.
media::Abcd transformerAbcd(const PhysicalDesign& d);

std::string_view partName(PartKind kind);

}  // namespace mivok::commands
