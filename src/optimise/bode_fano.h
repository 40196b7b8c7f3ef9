#pragma once
// The Bode-Fano limit of a load: a series or a parallel R-L-C fitted at f0 from the load's
// impedance and its slope, and the widest band that any lossless match can give that circuit
// for a given |G|.

#include <optional>
#include <string>
#include <utility>

#include "optimise/design.h"

namespace mivok::optimise {

enum class FitKind { series, parallel };

// The fitted circuit. Series: Z = R + j (w L - 1 / (w C)); parallel: Y = 1 / R + j (w C -
// 1 / (w L)). An element that the load does not show is absent: no L (a series L of 0, a
// parallel L open) or no C (a series C shorted, a parallel C of 0).
struct ResonanceFit {
    FitKind kind = FitKind::series;
    double r = 0;                       // Ohm
    std::optional<double> l;            // H
    std::optional<double> c;            // F
    std::optional<double> resonanceHz;  // with both L and C
    double q = 0;                       // at the resonance, or at f0 for an R-L or R-C
    // The largest difference of |G| (against the desired input) between the fit and the load
    // over the checked band; the fit is close when it is at most 0.05.
    double difference = 0;
    bool close = false;
};

// The closer of the series and the parallel fit at f0, from Z(f0) and dZ/df there; none where
// neither is a physical circuit (R > 0, L and C not negative) or the load has no value at f0.
// The fit is checked over `checkHz` (the band of interest, or the sweep).
std::optional<ResonanceFit> fitResonance(const Load& load, double f0Hz, Complex zd,
                                         std::pair<double, double> checkHz);

// The bound on the band (a fraction of f0) within |G| <= mismatch, for the fitted circuit:
// pi / (Q0 ln(1 / mismatch)) for a resonance or an R-L (Q0 = w0 L / R, or w0 C R for a parallel
// circuit; the band then placed freely), and for an R-C (series) or R-L (parallel) the band
// centred on f0 that meets the integral of ln(1/|G|) / w^2. None for a resistance alone (no
// limit) or a mismatch outside (0, 1).
std::optional<double> bodeFanoBound(const ResonanceFit& fit, double f0Hz, double mismatch);

// "not applicable: the load is not a single resonance", said where the fit is not close.
inline constexpr const char* notSingleResonance =
    "not applicable: the load is not a single resonance";

}  // namespace mivok::optimise
