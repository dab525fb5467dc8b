// tql on a table of hard matrices: every case must give eigenvalues in
// ascending order, orthogonality ||Z^T Z - I|| / (n eps) under 30, and residual
// ||A Z - Z D|| / (n u ||A||) under 30; tridiagonal cases also match the
// bisection eigenvalues to 30 n u ||A||.
//
// u is tql's convergence unit, max(eps, 1e-12): an off-diagonal element is
// dropped once it is below 1e-12 times the largest |d| + |e| seen, so the
// residual of tql reaches about 1e-12 ||A||, not eps ||A||; the rotations
// themselves are orthogonal to working precision. The residual ratio in units
// of eps is printed as well, next to the worst ratios.
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "dvr/tql.h"
#include "matrices.h"

namespace wexla::stress {
namespace {

constexpr double kLimit = 30.0;
constexpr double kTqlUnit = 1e-12;

struct Worsts {
  Worst residual, residual_eps, orthogonality, eigenvalue;
};
Worsts& worsts() {
  static Worsts w;
  return w;
}

struct Result {
  std::vector<double> d;
  Dense z;
};

Result solve(const Dense& a) {
  const int n = a.n;
  Result r;
  r.z = a;
  // Only the lower triangle is read: spoil the upper one to show it.
  for (int j = 1; j < n; ++j)
    for (int i = 0; i < j; ++i) r.z(i, j) = 1e300;
  r.d.assign(n, 0.0);
  std::vector<double> e(n, 0.0);
  tql(n, n, std::span(r.z.a), std::span(r.d), std::span(e));
  return r;
}

void judge(const std::string& label, const Dense& a, double s, const Tridiagonal* t) {
  Result r;
  try {
    r = solve(a);
  } catch (const Fatal& f) {
    FAIL() << label << ": " << f.line();
  }
  for (int i = 1; i < a.n; ++i) ASSERT_LE(r.d[i - 1], r.d[i]) << label << " at " << i;
  const Dense a1 = unscaled(a, s);
  const std::vector<double> d1 = unscaled(r.d, s);
  const double res_eps = residual_ratio(a1, r.z, d1);
  const double res = res_eps * (kEps / kTqlUnit);
  const double orth = orthogonality_ratio(r.z);
  EXPECT_LT(res, kLimit) << label;
  EXPECT_LT(orth, kLimit) << label;
  worsts().residual.see(res, label);
  worsts().residual_eps.see(res_eps, label);
  worsts().orthogonality.see(orth, label);
  if (t != nullptr) {
    const Tridiagonal t1 = unscaled(*t, s);
    const double eig = eigenvalue_ratio(t1, d1, bisection_eigenvalues(t1)) * (kEps / kTqlUnit);
    EXPECT_LT(eig, kLimit) << label;
    worsts().eigenvalue.see(eig, label);
  }
}

constexpr int kOrders[] = {1, 2, 3, 10, 100};

TEST(TqlStress, TridiagonalKinds) {
  for (Kind k : kAllKinds)
    for (int n : kOrders) {
      const Tridiagonal t = tridiagonal(k, n, 1000u * static_cast<unsigned>(k) + n, true);
      judge(std::string(name(k)) + " n=" + std::to_string(n), to_dense(t), scale_of(k, true), &t);
    }
}

TEST(TqlStress, DenseKinds) {
  for (DenseKind k : kAllDenseKinds)
    for (int n : kOrders) {
      const Dense a = dense(k, n, 7000u + 1000u * static_cast<unsigned>(k) + n);
      judge(std::string(name(k)) + " n=" + std::to_string(n), a, scale_of(k), nullptr);
    }
}

TEST(TqlStress, Order1000) {
  judge("dense_random n=1000", dense(DenseKind::random, 1000, 99), 1.0, nullptr);
  const Tridiagonal t = tridiagonal(Kind::wilkinson, 1000, 98, true);
  judge("wilkinson n=1000", to_dense(t), 1.0, &t);
}

class PrintWorst : public ::testing::Environment {
public:
  void TearDown() override {
    const Worsts& w = worsts();
    std::printf("tql worst residual ratio      %8.3f  (%s), in units of 1e-12\n", w.residual.value,
                w.residual.where.c_str());
    std::printf("tql worst residual ratio      %8.3f  (%s), in units of eps\n", w.residual_eps.value,
                w.residual_eps.where.c_str());
    std::printf("tql worst orthogonality ratio %8.3f  (%s)\n", w.orthogonality.value, w.orthogonality.where.c_str());
    std::printf("tql worst eigenvalue ratio    %8.3f  (%s), in units of 1e-12\n", w.eigenvalue.value,
                w.eigenvalue.where.c_str());
  }
};
const auto* const kPrint = ::testing::AddGlobalTestEnvironment(new PrintWorst);

}  // namespace
}  // namespace wexla::stress
