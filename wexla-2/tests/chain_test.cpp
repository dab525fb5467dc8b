// The chain of wexla-1 and wexla-2 in small: a plain Lanczos recursion on a
// symmetric operator with a known spectrum, then the tridiagonal solver on its
// coefficients, which must recover the extreme eigenvalues, the overlap of the
// start vector with their eigenvectors and the component sums of those vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "wexla-2/rst1nx.h"
#include "wexla-2/tests/lanczos_like.h"

namespace wexla {
namespace {

constexpr int kDim = 60;
constexpr double kPi = 3.14159265358979323846;

// A = U diag(lambda) U^T with U the orthogonal sine transform,
// U(j, k) = sqrt(2 / (N + 1)) sin(j k pi / (N + 1)): a full matrix whose
// eigenpairs are known. Two well separated values at each end, the rest in [0, 1].
struct Operator {
  std::vector<double> lambda;
  std::vector<std::vector<double>> u;  // u[k] = eigenvector of lambda[k]
  Operator() : lambda(kDim), u(kDim, std::vector<double>(kDim)) {
    for (int k = 0; k < kDim; ++k) lambda[k] = static_cast<double>(k) / kDim;
    lambda[0] = -5.0;
    lambda[1] = -4.5;
    lambda[kDim - 2] = 9.0;
    lambda[kDim - 1] = 10.0;
    for (int k = 0; k < kDim; ++k)
      for (int j = 0; j < kDim; ++j)
        u[k][j] = std::sqrt(2.0 / (kDim + 1)) * std::sin((j + 1) * (k + 1) * kPi / (kDim + 1));
  }
  std::vector<double> apply(const std::vector<double>& x) const {
    std::vector<double> y(kDim, 0.0);
    for (int k = 0; k < kDim; ++k) {
      double c = 0.0;
      for (int j = 0; j < kDim; ++j) c += u[k][j] * x[j];
      for (int j = 0; j < kDim; ++j) y[j] += lambda[k] * c * u[k][j];
    }
    return y;
  }
};

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

struct Run {
  std::vector<double> start, d, zs;
  int steps;
  double z(int i, int j) const { return zs[(i - 1) + static_cast<std::size_t>(steps) * (j - 1)]; }
};

// The recursion of wexla-1 (alpha, beta, sum of the components of each vector),
// then rst1nx on its coefficients as wexla-2 calls it.
Run lanczos_then_ql(const Operator& op, int steps) {
  Run run{std::vector<double>(kDim), std::vector<double>(steps), std::vector<double>(3 * steps, 0.0), steps};
  std::vector<double> v(kDim), vold(kDim, 0.0), e(steps, 0.0);
  testing::Lcg rng(42);
  for (auto& x : v) x = rng.next() - 0.5;
  const double n0 = std::sqrt(dot(v, v));
  for (auto& x : v) x /= n0;
  run.start = v;
  ColMajorView<double> z(std::span<double>(run.zs), steps);
  double beta = 0.0;
  for (int k = 1; k <= steps; ++k) {
    auto w = op.apply(v);
    for (int i = 0; i < kDim; ++i) w[i] -= beta * vold[i];
    const double alpha = dot(w, v);
    for (int i = 0; i < kDim; ++i) w[i] -= alpha * v[i];
    beta = std::sqrt(dot(w, w));
    run.d[k - 1] = alpha;
    if (k < steps) e[k] = beta;
    double sum = 0.0;
    for (double x : v) sum += x;
    z(k, 3) = sum;
    vold = v;
    for (int i = 0; i < kDim; ++i) v[i] = w[i] / beta;
  }
  EXPECT_EQ(rst1nx(steps, steps, run.d, e, 1, 1, z), 0);
  return run;
}

// 14 steps: the two lowest and two highest eigenvalues have converged and no
// copy of them has appeared yet. Ritz pair i against eigenpair k.
TEST(Chain, LanczosThenQlRecoversTheExtremeEigenpairs) {
  const Operator op;
  const int steps = 14;
  const auto run = lanczos_then_ql(op, steps);
  const struct { int ritz, eigen; } ends[] = {{1, 0}, {2, 1}, {steps - 1, kDim - 2}, {steps, kDim - 1}};
  for (const auto c : ends) {
    const auto& u = op.u[c.eigen];
    double usum = 0.0;
    for (double x : u) usum += x;
    EXPECT_NEAR(run.d[c.ritz - 1], op.lambda[c.eigen], 1e-12) << "Ritz value " << c.ritz;
    EXPECT_NEAR(std::fabs(run.z(c.ritz, 1)), std::fabs(dot(u, run.start)), 1e-9) << "first component, " << c.ritz;
    EXPECT_NEAR(std::fabs(run.z(c.ritz, 3)), std::fabs(usum), 1e-9) << "component sum, " << c.ritz;
  }
}

// 40 steps: the recursion has lost orthogonality and the extremes come back as
// near-copies; together the copies carry the weight (u . start)^2 of their
// eigenvector in the first components.
TEST(Chain, NearCopiesShareTheWeightOfTheirEigenvector) {
  const Operator op;
  const int steps = 40;
  const auto run = lanczos_then_ql(op, steps);
  for (const int eigen : {0, kDim - 1}) {
    int copies = 0;
    double weight = 0.0;
    for (int i = 1; i <= steps; ++i) {
      if (std::fabs(run.d[i - 1] - op.lambda[eigen]) > 1e-9) continue;
      ++copies;
      weight += run.z(i, 1) * run.z(i, 1);
    }
    EXPECT_GE(copies, 2) << "eigenvalue " << op.lambda[eigen];
    const double expected = dot(op.u[eigen], run.start);
    EXPECT_NEAR(weight, expected * expected, 1e-10) << "eigenvalue " << op.lambda[eigen];
  }
}

}  // namespace
}  // namespace wexla
