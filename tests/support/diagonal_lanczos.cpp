/*
 * Runs the three-term Lanczos recurrence on a diagonal matrix, without reorthogonalization, and
 * records alpha, beta and the dot product of sum_vector with the current unit vector at each step.
 */
#include "tests/support/diagonal_lanczos.h"

#include <cmath>

namespace wexla::testing {

LanczosSteps plain_lanczos_steps(const DiagonalProblem& p, int steps) {
  const std::size_t n = p.lambda.size();
  std::vector<double> q(p.start), prev(n, 0.0), r(n, 0.0);
  double s = 0.0;
  for (const double x : q) s += x * x;
  const double norm = std::sqrt(s);
  for (double& x : q) x /= norm;
  LanczosSteps out;
  out.alpha.reserve(steps);
  out.beta.reserve(steps);
  out.sk.reserve(steps);
  // Zero, like prev, so the first step subtracts no earlier vector.
  double beta = 0.0;
  for (int k = 1; k <= steps; ++k) {
    double sk = 0.0;
    for (std::size_t j = 0; j < n; ++j) sk += p.sum_vector[j] * q[j];
    double alpha = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      r[j] = p.lambda[j] * q[j];
      // In exact arithmetic prev is orthogonal to q, so subtracting beta * prev here affects alpha
      // only through rounding.
      alpha += (r[j] - beta * prev[j]) * q[j];
    }
    double ss = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      r[j] = (r[j] - alpha * q[j]) - beta * prev[j];
      ss += r[j] * r[j];
    }
    beta = std::sqrt(ss);
    for (std::size_t j = 0; j < n; ++j) {
      prev[j] = q[j];
      q[j] = r[j] / beta;
    }
    out.alpha.push_back(alpha);
    out.beta.push_back(beta);
    out.sk.push_back(sk);
  }
  return out;
}

}  // namespace wexla::testing
