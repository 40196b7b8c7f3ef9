#include "optimise/nelder_mead.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace mivok::optimise {

namespace {

double orWorst(double v) { return std::isnan(v) ? std::numeric_limits<double>::infinity() : v; }

}  // namespace

Minimum nelderMead(const std::function<double(const std::vector<double>&)>& f,
                   const std::vector<double>& x0, double step, std::size_t maxEvaluations,
                   double tolerance) {
    const std::size_t n = x0.size();
    Minimum out;
    auto eval = [&](const std::vector<double>& x) {
        ++out.evaluations;
        return orWorst(f(x));
    };
    std::vector<std::vector<double>> p(n + 1, x0);
    std::vector<double> v(n + 1);
    for (std::size_t k = 0; k < n; ++k) {
        p[k + 1][k] += step;
    }
    for (std::size_t k = 0; k <= n; ++k) {
        v[k] = eval(p[k]);
    }
    std::vector<std::size_t> order(n + 1);
    std::vector<double> centre(n), trial(n), other(n);
    auto along = [&](double t, std::vector<double>& into, const std::vector<double>& worst) {
        for (std::size_t k = 0; k < n; ++k) {
            into[k] = centre[k] + t * (worst[k] - centre[k]);
        }
    };
    while (out.evaluations < maxEvaluations) {
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return v[a] < v[b]; });
        const std::size_t best = order.front(), worst = order.back(),
                          second = order[order.size() - 2];
        if (std::abs(v[worst] - v[best]) <= tolerance * (1 + std::abs(v[best])) &&
            std::isfinite(v[worst])) {
            break;
        }
        std::fill(centre.begin(), centre.end(), 0.0);
        for (std::size_t k = 0; k <= n; ++k) {
            if (k != worst) {
                for (std::size_t c = 0; c < n; ++c) {
                    centre[c] += p[k][c] / static_cast<double>(n);
                }
            }
        }
        along(-1, trial, p[worst]);
        const double reflected = eval(trial);
        if (reflected < v[best]) {
            along(-2, other, p[worst]);
            const double expanded = eval(other);
            if (expanded < reflected) {
                p[worst] = other;
                v[worst] = expanded;
            } else {
                p[worst] = trial;
                v[worst] = reflected;
            }
            continue;
        }
        if (reflected < v[second]) {
            p[worst] = trial;
            v[worst] = reflected;
            continue;
        }
        const bool outside = reflected < v[worst];
        along(outside ? -0.5 : 0.5, other, p[worst]);
        const double contracted = eval(other);
        if (contracted < (outside ? reflected : v[worst])) {
            p[worst] = other;
            v[worst] = contracted;
            continue;
        }
        for (std::size_t k = 0; k <= n; ++k) {
            if (k != best) {
                for (std::size_t c = 0; c < n; ++c) {
                    p[k][c] = p[best][c] + 0.5 * (p[k][c] - p[best][c]);
                }
                v[k] = eval(p[k]);
            }
        }
    }
    const std::size_t best =
        static_cast<std::size_t>(std::min_element(v.begin(), v.end()) - v.begin());
    out.x = p[best];
    out.value = v[best];
    return out;
}

double Random::uniform() {
    state_ += 0x9e3779b97f4a7c15ULL;
    unsigned long long z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1p-53;
}

}  // namespace mivok::optimise
