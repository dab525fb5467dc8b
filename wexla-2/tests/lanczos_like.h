#pragma once
// Test matrices of the kind wexla-2 diagonalises: the plain Lanczos recursion on
// a diagonal operator (converged eigenvalues repeated as near-copies once
// orthogonality is lost), in the layout of wexla-2's arrays.
#include <cstdint>
#include <vector>

#include "tests/support/diagonal_lanczos.h"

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

// `steps` plain Lanczos steps on diag(lambda) from a random start vector, sk
// the projection on the vector of ones, in the layout of wexla-2's arrays.
inline Tridiagonal lanczos_on_diagonal(const std::vector<double>& lambda, int steps, std::uint64_t seed) {
  DiagonalProblem p{lambda, std::vector<double>(lambda.size(), 1.0), {}};
  Lcg rng(seed);
  for (std::size_t i = 0; i < lambda.size(); ++i) p.start.push_back(rng.next() - 0.5);
  const LanczosSteps s = plain_lanczos_steps(p, steps);
  Tridiagonal t{s.alpha, std::vector<double>(steps, 0.0), s.sk};
  for (int k = 1; k < steps; ++k) t.e[k] = s.beta[k - 1];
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
