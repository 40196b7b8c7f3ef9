#pragma once
// Designs over one band, as the command line shows them: each design's response formed in blocks
// of points by its sweep plan (so that a long sweep never has to be held whole), its bandwidth
// found as the points pass, and the designs ranked by the width of their band of VSWR <= 2.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "band/network.h"
#include "band/sweep.h"
#include "band/sweep_plan.h"

namespace mivok::band {

// The points of a sweep handed over at a time.
inline constexpr std::size_t blockPoints = taskPoints;

// The response at the points [first, first + count) of the plan's sweep.
std::vector<Response> respondAt(const SweepPlan& plan, std::size_t first, std::size_t count);

// The response of the plan's sweep handed to `use` one block of at most `block` points at a
// time, in order.
void respondInBlocks(const SweepPlan& plan,
                     const std::function<void(std::span<const Response>)>& use,
                     std::size_t block = blockPoints);

// Finds the bandwidths of a design from its response fed point by point, in increasing frequency,
// keeping only the few points that `bandwidth` looks at: the two ends of the sweep and, for each
// VSWR limit, the points on either side of the last crossing below f0 and of the first above.
// The result is the same as `bandwidth` over the whole response.
class BandwidthTracker {
public:
    explicit BandwidthTracker(double f0Hz);
    void add(const Response& response);
    void add(std::span<const Response> responses);
    // A point as the frequency and |G| alone (NaN where |G| is not defined).
    void add(double fHz, double mismatch);
    Bandwidth bandwidth(const Design& design) const;

private:
    struct Kept {
        std::size_t index = 0;
        double fHz = 0;
        double mismatch = 0;  // NaN where none
    };
    struct Limit {
        double mismatch = 0;           // |G| at the VSWR limit
        std::optional<Kept> lastOut;   // below f0: the last point outside the limit
        std::optional<Kept> afterOut;  // and the point after it, when it is still below f0
        bool afterPending = false;
        std::optional<Kept> lastIn;    // above f0: the last point inside before the first out
        std::optional<Kept> firstOut;  // and that first point outside
    };
    double f0Hz_;
    std::size_t count_ = 0;
    std::optional<Kept> first_;
    std::optional<Kept> last_;
    Limit limits_[2];
};

// The bandwidth of the plan's design over its sweep, formed in blocks without keeping the
// response.
Bandwidth bandwidthOver(const SweepPlan& plan);

// One design of a set over the band.
struct BandDesign {
    std::string name;  // c10, c21-open, ... c32-shorted; c25 for an analysed transformer
    Design network;
    std::vector<Response> sweep;  // empty unless kept
    Bandwidth bandwidth;
    std::optional<int> rank;  // 1 for the widest band of VSWR <= 2; none without such a band
};

// The plan of a design over the band: the uniform grid of `sweep` where there is one, else the
// given `frequencies` (which, like the design, must outlive the plan).
SweepPlan planOver(const BandDesign& design, const std::vector<double>& frequencies,
                   const std::optional<Sweep>& sweep);

// Finds each design's bandwidth over the band (keeping its sweep when `keepSweeps`) on up to
// `threads` threads (0: the machine's cores), and ranks the designs: 1 the widest band of
// VSWR <= 2, equal widths in the designs' order. The results are the same for any `threads`.
void respondAndRank(std::vector<BandDesign>& designs, const std::vector<double>& frequencies,
                    const std::optional<Sweep>& sweep, bool keepSweeps, unsigned threads);

}  // namespace mivok::band
