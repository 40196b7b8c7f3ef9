#include "band/designs.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>

namespace mivok::band {

namespace {

// The VSWR limits of a Bandwidth, in its order, as |G|.
constexpr double vswrLimits[2] = {2.0, 1.5};

}  // namespace

std::vector<Response> respondAt(const SweepPlan& plan, std::size_t first, std::size_t count) {
    std::vector<Response> out(count);
    plan.respond(first, first + count, out.data());
    return out;
}

void respondInBlocks(const SweepPlan& plan,
                     const std::function<void(std::span<const Response>)>& use, std::size_t block) {
    block = std::max<std::size_t>(block, 1);
    for (std::size_t first = 0; first < plan.points(); first += block) {
        use(respondAt(plan, first, std::min(block, plan.points() - first)));
    }
}

BandwidthTracker::BandwidthTracker(double f0Hz) : f0Hz_(f0Hz) {
    for (std::size_t k = 0; k < 2; ++k) {
        limits_[k].mismatch = (vswrLimits[k] - 1) / (vswrLimits[k] + 1);
    }
}

void BandwidthTracker::add(double fHz, double mismatch) {
    const Kept point{count_++, fHz, mismatch};
    if (count_ == 1) {
        first_ = point;
    }
    last_ = point;
    for (Limit& limit : limits_) {
        const bool out = !(mismatch <= limit.mismatch);
        if (fHz < f0Hz_) {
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
        } else if (fHz > f0Hz_ && !limit.firstOut) {
            // Walking up, it stops at the first point outside above f0.
            if (out) {
                limit.firstOut = point;
            } else {
                limit.lastIn = point;
            }
        }
    }
}

void BandwidthTracker::add(const Response& response) {
    add(response.fHz,
        response.mismatch ? *response.mismatch : std::numeric_limits<double>::quiet_NaN());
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
    std::vector<double> frequencies;
    std::vector<double> mismatch;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k == 0 || kept[k]->index != kept[k - 1]->index) {
            frequencies.push_back(kept[k]->fHz);
            mismatch.push_back(kept[k]->mismatch);
        }
    }
    return band::bandwidth(design, frequencies, mismatch);
}

Bandwidth bandwidthOver(const SweepPlan& plan) {
    BandwidthTracker tracker(designF0Hz(plan.design()));
    // Only the frequencies and |G|: no logarithm, no impedance kept.
    std::vector<double> f(blockPoints);
    std::vector<double> g(blockPoints);
    for (std::size_t first = 0; first < plan.points(); first += blockPoints) {
        const std::size_t count = std::min(blockPoints, plan.points() - first);
        ResponseArrays arrays;
        arrays.fHz = f.data();
        arrays.mismatch = g.data();
        plan.respond(first, first + count, arrays);
        for (std::size_t k = 0; k < count; ++k) {
            tracker.add(f[k], g[k]);
        }
    }
    return tracker.bandwidth(plan.design());
}

SweepPlan planOver(const BandDesign& design, const std::vector<double>& frequencies,
                   const std::optional<Sweep>& sweep) {
    return sweep ? SweepPlan(design.network, *sweep) : SweepPlan(design.network, frequencies);
}

void respondAndRank(std::vector<BandDesign>& designs, const std::vector<double>& frequencies,
                    const std::optional<Sweep>& sweep, bool keepSweeps, unsigned threads) {
    std::vector<SweepPlan> plans;
    plans.reserve(designs.size());
    for (const BandDesign& d : designs) {
        plans.push_back(planOver(d, frequencies, sweep));
    }
    if (keepSweeps) {
        std::vector<std::vector<Response>> sweeps;
        respondAll(plans, sweeps, threads);
        for (std::size_t k = 0; k < designs.size(); ++k) {
            designs[k].sweep = std::move(sweeps[k]);
            designs[k].bandwidth = band::bandwidth(designs[k].network, designs[k].sweep);
        }
    } else {
        // One design to a thread, each in blocks: the memory stays that of a few blocks. A
        // thread that runs out of memory hands its exception to this one.
        std::mutex failedLock;
        std::exception_ptr failed;
        runTasks(designs.size(), threads, [&](std::size_t k) {
            try {
                std::vector<Response>().swap(designs[k].sweep);
                designs[k].bandwidth = bandwidthOver(plans[k]);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failedLock);
                failed = std::current_exception();
            }
        });
        if (failed) {
            std::rethrow_exception(failed);
        }
    }
    std::vector<BandDesign*> banded;
    for (BandDesign& d : designs) {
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
