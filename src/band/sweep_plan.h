#pragma once
// The response of a design over a sweep, block by block, into arrays the caller owns: a writer
// that streams keeps only a block of points in flight, and the blocks of several designs go to
// several threads.
//
// The inner loop runs over a structure of arrays, a few hundred points at a time, with nothing
// allocated per point. On the uniform grid of a Sweep the cosine and sine of each electrical
// angle come from two exact values per 1,024 points (from the library, at the first point of
// each run of 1,024 counted from the sweep's start) rotated by a table of cos(m d), sin(m d)
// made once per plan: no error accumulates from point to point, and |G| stays within a few
// units in the last place of the library's sine and cosine at every point. A point whose port
// state leaves the range where squares neither overflow nor underflow is computed again by the
// point-by-point steps, which rescale. A point's values depend only on the plan and the point:
// the same bytes for any blocks and any number of threads. A design with a cascade is evaluated
// point by point.

#include <cstddef>
#include <functional>
#include <vector>

#include "band/network.h"
#include "band/sweep.h"

namespace mivok::band {

// The response at the points [begin, end) of a sweep as a structure of arrays: each pointer that
// is not null has room for end - begin values, the first for the point `begin`. A null pointer
// is a quantity not asked for; the return loss costs a logarithm per point. Where Re Zd <= 0
// (no mismatch is defined) mismatch, return loss and VSWR are NaN.
struct ResponseArrays {
    double* fHz = nullptr;
    double* zinR = nullptr;          // Re Zin: +inf for an open circuit, NaN where undefined
    double* zinX = nullptr;          // Im Zin
    double* mismatch = nullptr;      // |G|
    double* returnLossDb = nullptr;  // -20 log10 |G| (+inf at a perfect match)
    double* vswr = nullptr;          // (1 + |G|) / (1 - |G|), +inf for |G| >= 1
};

class SweepPlan {
public:
    // The points of a block in the inner loop, and the run after which the angles are reseeded.
    static constexpr std::size_t innerPoints = 256;
    static constexpr std::size_t seedPoints = 1024;

    // The uniform grid of `sweep`, the points `frequencies(sweep)` gives (a sweep that
    // `sweepError` rejects has no points). The design must outlive the plan.
    SweepPlan(const Design& design, const Sweep& sweep);
    // Any frequencies, the sine and cosine from the library at each point. The design and the
    // frequencies must outlive the plan.
    SweepPlan(const Design& design, const std::vector<double>& frequencies);

    std::size_t points() const { return points_; }
    // Whether |G| is defined (Re Zd > 0); respond() then gives mismatch, return loss and VSWR.
    bool mismatchDefined() const;
    const Design& design() const { return *design_; }

    // The response at the points [begin, end) (end clipped to points()). Blocks may be of any
    // size and start anywhere; those that start at multiples of innerPoints do the least work.
    // Const and safe to call from several threads at once.
    void respond(std::size_t begin, std::size_t end, const ResponseArrays& out) const;
    // The same as Responses (as the point-by-point `respond` gives them), return loss included.
    void respond(std::size_t begin, std::size_t end, Response* out) const;

private:
    struct Angle;
    void innerBlock(std::size_t begin, std::size_t n, const ResponseArrays& out) const;
    // A cascade's points, each by the point-by-point steps.
    void cascadeBlock(std::size_t begin, std::size_t n, const ResponseArrays& out) const;

    const Design* design_;
    const std::vector<double>* given_ = nullptr;  // none on a uniform grid
    Sweep sweep_;
    std::size_t points_ = 0;
    double stepHz_ = 0;
    double lineRadPerHz_ = 0;
    double stubRadPerHz_ = 0;
    // cos(m d), sin(m d) for m in [0, seedPoints): the line's, then the stub's.
    std::vector<double> lineTurn_;
    std::vector<double> stubTurn_;
};

// The number of threads to use for `asked` (0: the machine's cores), at least 1.
unsigned sweepThreads(unsigned asked);

// Runs work(task) for each task in [0, tasks), on up to `threads` threads counting the caller's
// (0: the machine's cores). Tasks are taken in turn as threads come free; a thread that cannot be
// started leaves its share to the others. `work` must not throw.
void runTasks(std::size_t tasks, unsigned threads, const std::function<void(std::size_t)>& work);

// The points of one task of the functions below: few enough to spread a 10,001-point sweep of
// nine designs over many threads, many enough that taking a task costs nothing.
inline constexpr std::size_t taskPoints = 4096;
// The points of all plans per thread below which fewer threads are started than asked.
inline constexpr std::size_t threadPoints = 16384;

// Every plan's responses at all its points: out[d] is resized to plans[d].points(). On up to
// `threads` threads (0: the machine's cores), one per threadPoints points at most.
void respondAll(const std::vector<SweepPlan>& plans, std::vector<std::vector<Response>>& out,
                unsigned threads);
// Only |G| at every point (NaN where undefined), what the bandwidth needs.
void mismatchAll(const std::vector<SweepPlan>& plans, std::vector<std::vector<double>>& out,
                 unsigned threads);

// The whole sweep of one design: the same Responses as `respond(design, frequencies(sweep))` to
// within the rounding of the sine and cosine, computed in blocks on `threads` threads.
std::vector<Response> respond(const Design& design, const Sweep& sweep, unsigned threads = 1);

}  // namespace mivok::band
