#include "commands/medium_band.h"

#include <algorithm>

namespace mivok::commands {

namespace {

band::ElementKind elementKind(PartKind kind) {
    switch (kind) {
    case PartKind::openStub: return band::ElementKind::openStub;
    case PartKind::shortedStub: return band::ElementKind::shortedStub;
    case PartKind::line:
    case PartKind::feed: break;
    }
    return band::ElementKind::line;
}

}  // namespace

band::Cascade cascadeIn(const MediumSetting& s, const PhysicalDesign& d) {
    band::Cascade cascade{s.f0Hz, {}};
    for (const PhysicalPart& p : d.parts) {
        band::Element e{elementKind(p.kind), p.zo, p.deg, std::nullopt, p.kind == PartKind::feed};
        // A part the medium cannot make stays the lossless line of its values.
        if (p.refusal.empty()) {
            e.physical = band::PhysicalLine{s.medium, p.width, p.lengthM};
        }
        cascade.elements.push_back(e);
    }
    return cascade;
}

void putInMedium(const DesignReport& report, BandReport& band) {
    if (!report.medium) {
        return;
    }
    for (std::size_t k = 0; k < band.designs.size(); ++k) {
        band.designs[k].network.cascade = cascadeIn(*report.medium, report.physical[k]);
    }
}

void rankUnmadeLast(const std::vector<PhysicalDesign>& physical, BandReport& band) {
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < band.designs.size(); ++k) {
        if (!physical[k].made()) {
            band.designs[k].rank.reset();
        } else if (band.designs[k].rank) {
            order.push_back(k);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return *band.designs[a].rank < *band.designs[b].rank;
    });
    for (std::size_t k = 0; k < order.size(); ++k) {
        band.designs[order[k]].rank = static_cast<int>(k + 1);
    }
}

}  // namespace mivok::commands
