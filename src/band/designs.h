#pragma once
// Designs over one band, as the command line shows them: each design's response formed in blocks
// of points (so that a long sweep never has to be held whole), its bandwidth found as the points
// pass, and the designs ranked by the width of their band of VSWR <= 2.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "band/network.h"
#include "band/sweep.h"

namespace mivok::band {

// The points of a sweep handed over at a time.
inline constexpr std::size_t blockPoints = 4096;

// The response of `design` at `frequencies` (increasing), handed to `use` one block of at most
// `block` points at a time, in order.
void respondInBlocks(const Design& design, std::span<const double> frequencies,
                     const std::function<void(std::span<const Response>)>& use,
                     std::size_t block = blockPoints);

// The response at `frequencies[first, first + count)`.
std::vector<Response> respondAt(const Design& design, std::span<const double> frequencies,
                                std::size_t first, std::size_t count);

// Finds the bandwidths of a design from its response fed point by point, in increasing frequency,
// keeping only the few points that `bandwidth` looks at: the two ends of the sweep and, for each
// VSWR limit, the points on either side of the last crossing below f0 and of the first above.
// The result is the same as `bandwidth` over the whole response.
class BandwidthTracker {
public:
    explicit BandwidthTracker(double f0Hz);
    void add(const Response& response);
    void add(std::span<const Response> responses);
    Bandwidth bandwidth(const Design& design) const;

private:
    struct Kept {
        std::size_t index = 0;
        Response response;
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

// The bandwidth of `design` over `frequencies`, formed in blocks without keeping the response.
Bandwidth bandwidthOver(const Design& design, std::span<const double> frequencies);

// One design of a set over the band.
struct BandDesign {
    std::string name;  // c10, c21-open, ... c32-shorted; c25 for an analysed transformer
    Design network;
    std::vector<Response> sweep;  // empty unless kept
    Bandwidth bandwidth;
    std::optional<int> rank;  // 1 for the widest band of VSWR <= 2; none without such a band
};

// Finds each design's bandwidth over `frequencies` (keeping its sweep when `keepSweeps`) and
// ranks the designs: 1 the widest band of VSWR <= 2, equal widths in the designs' order.
void respondAndRank(std::vector<BandDesign>& designs, std::span<const double> frequencies,
                    bool keepSweeps);

}  // namespace mivok::band
