#include "band/designs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivok::band {

namespace {

// The VSWR limits of a Bandwidth, in its order, as |G|.
constexpr double vswrLimits[2] = {2.0, 1.5};

bool outside(const Response& r, double limit) {
    const double g = r.mismatch ? *r.mismatch : std::numeric_limits<double>::quiet_NaN();
    return !(g <= limit);
}

}  // namespace

std::vector<Response> respondAt(const Design& design, std::span<const double> frequencies,
                                std::size_t first, std::size_t count) {
    const auto from = frequencies.begin() + static_cast<std::ptrdiff_t>(first);
    return respond(design, std::vector<double>(from, from + static_cast<std::ptrdiff_t>(count)));
}

void respondInBlocks(const Design& design, std::span<const double> frequencies,
                     const std::function<void(std::span<const Response>)>& use, std::size_t block) {
    block = std::max<std::size_t>(block, 1);
    for (std::size_t first = 0; first < frequencies.size(); first += block) {
        const std::size_t count = std::min(block, frequencies.size() - first);
        use(respondAt(design, frequencies, first, count));
    }
}

BandwidthTracker::BandwidthTracker(double f0Hz) : f0Hz_(f0Hz) {
    for (std::size_t k = 0; k < 2; ++k) {
        limits_[k].mismatch = (vswrLimits[k] - 1) / (vswrLimits[k] + 1);
    }
}

void BandwidthTracker::add(const Response& response) {
    const Kept point{count_++, response};
    if (!first_) {
        first_ = point;
    }
    last_ = point;
    for (Limit& limit : limits_) {
        const bool out = outside(response, limit.mismatch);
        if (response.fHz < f0Hz_) {
            // Walking down from f0, `bandwidth` stops at the last point outside below f0, coming
            // from the point after it.
            if (out) {
                limit.lastOut = point;
                limit.afterOut.reset();
                limit.afterPending = true;
            } else if (limit.afterPending) {
                limit.afterOut = point;
                limit.afterPending = false;
            }
        } else if (response.fHz > f0Hz_ && !limit.firstOut) {
            // Walking up, it stops at the first point outside above f0.
            if (out) {
                limit.firstOut = point;
            } else {
                limit.lastIn = point;
            }
        }
    }
}

void BandwidthTracker::add(std::span<const Response> responses) {
    for (const Response& r : responses) {
        add(r);
    }
}

Bandwidth BandwidthTracker::bandwidth(const Design& design) const {
    std::vector<const Kept*> kept;
    for (const auto* p : {&first_, &last_}) {
        if (*p) {
            kept.push_back(&**p);
        }
    }
    for (const Limit& limit : limits_) {
        for (const auto* p : {&limit.lastOut, &limit.afterOut, &limit.lastIn, &limit.firstOut}) {
            if (*p) {
                kept.push_back(&**p);
            }
        }
    }
    std::sort(kept.begin(), kept.end(),
              [](const Kept* a, const Kept* b) { return a->index < b->index; });
    std::vector<Response> responses;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k == 0 || kept[k]->index != kept[k - 1]->index) {
            responses.push_back(kept[k]->response);
        }
    }
    return band::bandwidth(design, responses);
}

Bandwidth bandwidthOver(const Design& design, std::span<const double> frequencies) {
    BandwidthTracker tracker(design.transformer.f0Hz);
    respondInBlocks(design, frequencies,
                    [&](std::span<const Response> block) { tracker.add(block); });
    return tracker.bandwidth(design);
}

void respondAndRank(std::vector<BandDesign>& designs, std::span<const double> frequencies,
                    bool keepSweeps) {
    std::vector<BandDesign*> banded;
    for (BandDesign& d : designs) {
        if (keepSweeps) {
            d.sweep = respondAt(d.network, frequencies, 0, frequencies.size());
            d.bandwidth = band::bandwidth(d.network, d.sweep);
        } else {
            std::vector<Response>().swap(d.sweep);
            d.bandwidth = bandwidthOver(d.network, frequencies);
        }
        d.rank.reset();
        if (d.bandwidth.vswr2) {
            banded.push_back(&d);
        }
    }
    std::stable_sort(banded.begin(), banded.end(), [](const BandDesign* a, const BandDesign* b) {
        return a->bandwidth.vswr2->fraction > b->bandwidth.vswr2->fraction;
    });
    for (std::size_t k = 0; k < banded.size(); ++k) {
        banded[k]->rank = static_cast<int>(k + 1);
    }
}

}  // namespace mivok::band
