#pragma once
// Plain Lanczos recursion (no reorthogonalisation) on a diagonal operator: the
// kind of tridiagonal matrix wexla-2 diagonalises, with converged eigenvalues
// repeated as near-copies once orthogonality is lost.
#include <cmath>
#include <cstdint>
#include <vector>

namespace wexla::testing {

// alpha(k), beta(k) and sk(k) of steps k = 1..steps, in the layout of the
// arrays of wexla-2: d(k) = alpha, e(k + 1) = beta, w(k) = sk.
struct Tridiagonal {
  std::vector<double> d, e, w;
};

// A small reproducible generator (64-bit LCG, top 53 bits), uniform in [0, 1).
class Lcg {
public:
  explicit Lcg(std::uint64_t seed) : s_(seed) {}
  double next() {
    s_ = s_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s_ >> 11) * 0x1.0p-53;
  }

private:
  std::uint64_t s_;
};

// `steps` Lanczos steps on diag(lambda) from a random start vector. The vectors
// of the last two steps are kept; nothing else grows with `steps`.
inline Tridiagonal lanczos_on_diagonal(const std::vector<double>& lambda, int steps, std::uint64_t seed) {
  const std::size_t dim = lambda.size();
  std::vector<double> v(dim), vold(dim, 0.0), w(dim);
  Lcg rng(seed);
  double norm = 0.0;
  for (auto& x : v) {
    x = rng.next() - 0.5;
    norm += x * x;
  }
  norm = std::sqrt(norm);
  for (auto& x : v) x /= norm;
  Tridiagonal t;
  t.d.assign(steps, 0.0);
  t.e.assign(steps, 0.0);
  t.w.assign(steps, 0.0);
  double beta = 0.0;
  for (int k = 1; k <= steps; ++k) {
    double alpha = 0.0, sum = 0.0;
    for (std::size_t i = 0; i < dim; ++i) {
      w[i] = lambda[i] * v[i] - beta * vold[i];
      alpha += w[i] * v[i];
      sum += v[i];
    }
    double bb = 0.0;
    for (std::size_t i = 0; i < dim; ++i) {
      w[i] -= alpha * v[i];
      bb += w[i] * w[i];
    }
    beta = std::sqrt(bb);
    t.d[k - 1] = alpha;
    if (k < steps) t.e[k] = beta;
    t.w[k - 1] = sum;
    for (std::size_t i = 0; i < dim; ++i) {
      vold[i] = v[i];
      v[i] = w[i] / beta;
    }
  }
  return t;
}

// Levels of two coupled anharmonic stretches, in hartree: 70 x 70 = 4900 values
// from about 0.02 to 1.4, denser towards the top, like the stretching spectrum.
inline std::vector<double> vibrational_levels() {
  const double autocm = 219474.64;
  const double w1 = 3832.0 / autocm, w3 = 3943.0 / autocm, x1 = 22.0 / autocm, x3 = 24.0 / autocm;
  std::vector<double> lambda;
  for (int v1 = 0; v1 < 70; ++v1) {
    for (int v3 = 0; v3 < 70; ++v3) {
      const double a = v1 + 0.5, b = v3 + 0.5;
      lambda.push_back(w1 * a + w3 * b - x1 * a * a - x3 * b * b);
    }
  }
  return lambda;
}

}  // namespace wexla::testing
