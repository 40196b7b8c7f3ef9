#include "band/sweep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>

#include "band/steps.h"

namespace mivok::band {

namespace {

// The edges are located to this fraction of f0, well inside the 1e-6 f0 promised.
constexpr double edgeTolerance = 1e-9;

struct Edge {
    double fHz = 0;
    bool clipped = false;
};

// The frequency between `inside` (|G| <= limit) and `outside` where |G| reaches the limit.
double rootBetween(const Design& design, double limit, double inside, double outside, double f0Hz) {
    const double tol = edgeTolerance * f0Hz;
    auto excess = [&](double f) {
        const std::optional<double> g = mismatchOf(inputState(design, f), design.desiredInput);
        return g ? *g - limit : std::numeric_limits<double>::quiet_NaN();
    };
    double hIn = excess(inside);
    double hOut = excess(outside);
    for (int k = 0; k < 200 && std::abs(outside - inside) > tol; ++k) {
        const double mid = 0.5 * (inside + outside);
        const double h = excess(mid);
        if (h <= 0) {
            inside = mid;
            hIn = h;
        } else {
            outside = mid;
            hOut = h;
        }
    }
    // A last linear step inside the small bracket, where the response is a straight line.
    if (std::isfinite(hOut) && hOut > hIn) {
        return inside + (0 - hIn) / (hOut - hIn) * (outside - inside);
    }
    return 0.5 * (inside + outside);
}

double interpolated(double limit, double inside, double gIn, double outside, double gOut) {
    if (!std::isfinite(gOut) || !(gOut > gIn)) {
        return inside;
    }
    return inside + (limit - gIn) / (gOut - gIn) * (outside - inside);
}

// The points of a sweep as the edges are found from them: frequencies and |G| (NaN where none).
struct Points {
    std::size_t size;
    std::function<double(std::size_t)> fHz;
    std::function<double(std::size_t)> mismatch;
};

Points pointsOf(const std::vector<Response>& responses) {
    return {responses.size(), [&](std::size_t k) { return responses[k].fHz; },
            [&](std::size_t k) {
                const std::optional<double>& g = responses[k].mismatch;
                return g ? *g : std::numeric_limits<double>::quiet_NaN();
            }};
}

// Walks from f0 in one direction (+1 up, -1 down) to the first sweep point outside the limit.
Edge edgeFrom(const Design& design, const Points& points, double limit, double g0, int direction) {
    const double f0 = designF0Hz(design);
    double inside = f0;
    double gIn = g0;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(points.size);
    // The first point above f0 (the frequencies increase); the walk down starts below it.
    std::size_t lo = 0, hi = points.size;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (points.fHz(mid) <= f0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    std::ptrdiff_t k = static_cast<std::ptrdiff_t>(lo) - (direction > 0 ? 0 : 1);
    for (; k >= 0 && k < n; k += direction) {
        const double f = points.fHz(static_cast<std::size_t>(k));
        if (direction > 0 ? f <= f0 : f >= f0) {
            continue;
        }
        const double g = points.mismatch(static_cast<std::size_t>(k));
        if (!(g <= limit)) {
            if (design.load.lumped()) {
                return {rootBetween(design, limit, inside, f, f0), false};
            }
            return {interpolated(limit, inside, gIn, f, g), false};
        }
        inside = f;
        gIn = g;
    }
    return {inside, true};
}

std::optional<Band> bandOf(const Design& design, const Points& points, double vswrLimit) {
    const double f0 = designF0Hz(design);
    if (points.size == 0 || !(f0 > 0)) {
        return std::nullopt;
    }
    if (f0 < points.fHz(0) || f0 > points.fHz(points.size - 1)) {
        return std::nullopt;
    }
    const std::optional<double> g0 = mismatchOf(inputState(design, f0), design.desiredInput);
    const double limit = (vswrLimit - 1) / (vswrLimit + 1);
    if (!g0 || !(*g0 <= limit)) {
        return std::nullopt;
    }
    const Edge low = edgeFrom(design, points, limit, *g0, -1);
    const Edge high = edgeFrom(design, points, limit, *g0, +1);
    return Band{low.fHz, high.fHz, (high.fHz - low.fHz) / f0, low.clipped, high.clipped};
}

}  // namespace

Sweep defaultSweep(double f0Hz) { return {0.5 * f0Hz, 1.5 * f0Hz, defaultSweepPoints}; }

std::optional<std::string> sweepError(const Sweep& sweep) {
    if (!std::isfinite(sweep.startHz) || !std::isfinite(sweep.stopHz)) {
        return "the frequencies must be finite";
    }
    if (sweep.startHz < 0 || sweep.stopHz < 0) {
        return "a frequency must not be negative";
    }
    if (!(sweep.stopHz > sweep.startHz)) {
        return "STOP must be above START";
    }
    if (sweep.points < 2 || sweep.points > maxSweepPoints) {
        return "N must be from 2 to " + std::to_string(maxSweepPoints);
    }
    return std::nullopt;
}

std::vector<double> frequencies(const Sweep& sweep) {
    std::vector<double> f;
    if (sweep.points < 2) {
        return f;
    }
    f.reserve(sweep.points);
    const double span = sweep.stopHz - sweep.startHz;
    const double last = static_cast<double>(sweep.points - 1);
    for (std::size_t i = 0; i < sweep.points; ++i) {
        f.push_back(steps::sweepPoint(sweep.startHz, span, last, i));
    }
    return f;
}

std::optional<Band> bandWithin(const Design& design, const std::vector<Response>& responses,
                               double vswrLimit) {
    return bandOf(design, pointsOf(responses), vswrLimit);
}

Bandwidth bandwidth(const Design& design, const std::vector<Response>& responses) {
    const Points points = pointsOf(responses);
    return {bandOf(design, points, 2.0), bandOf(design, points, 1.5)};
}

Bandwidth bandwidth(const Design& design, const std::vector<double>& frequencies,
                    const std::vector<double>& mismatch) {
    const Points points{std::min(frequencies.size(), mismatch.size()),
                        [&](std::size_t k) { return frequencies[k]; },
                        [&](std::size_t k) { return mismatch[k]; }};
    return {bandOf(design, points, 2.0), bandOf(design, points, 1.5)};
}

}  // namespace mivok::band
