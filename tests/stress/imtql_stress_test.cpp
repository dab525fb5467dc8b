// imtql1, imtql2 and rst1nx on a table of hard tridiagonal matrices.
//
// imtql2 is run with the identity carried (nadd = n - 2), so that z(i, c) =
// Q(c, i) is the whole eigenvector matrix: residual ||T Q - Q D|| / (n eps ||T||)
// and orthogonality ||Q^T Q - I|| / (n eps) must both be under 30. The
// eigenvalues of imtql1 and imtql2 must be the same bits (one sweep), and
// within 30 n eps ||T|| of bisection on Sturm counts. rst1nx, carrying only
// the first and last unit vectors and one vector v, must give the same bits as
// the matching columns of the full carry, and a projection within 30 n eps
// ||v|| of Q^T v formed from them. The worst ratios are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/col_major.h"
#include "matrices.h"
#include "wexla-2/imtql1.h"
#include "wexla-2/imtql2.h"
#include "wexla-2/rst1nx.h"

namespace wexla::stress {
namespace {

constexpr double kLimit = 30.0;

struct Worsts {
  Worst residual, orthogonality, eigenvalue, projection;
};
Worsts& worsts() {
  static Worsts w;
  return w;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Flags of the values a sweep gave up on; none is expected on these matrices.
struct Watch {
  explicit Watch(int order) : flags(new bool[std::max(order, 1)]()), n(order) {}
  QlWatch watch() { return QlWatch{std::span<bool>(flags.get(), std::max(n, 1)), nullptr}; }
  int count() const { return static_cast<int>(std::count(flags.get(), flags.get() + n, true)); }
  std::unique_ptr<bool[]> flags;
  int n;
};

void judge(Kind kind, int n, bool full_carry) {
  const std::string label = std::string(name(kind)) + " n=" + std::to_string(n);
  const Tridiagonal t = tridiagonal(kind, n, 5000u + 1000u * static_cast<unsigned>(kind) + n);
  const double s = scale_of(kind, false);
  const Tridiagonal t1 = unscaled(t, s);
  const std::vector<double> reference = bisection_eigenvalues(t1);

  // imtql1: eigenvalues only.
  std::vector<double> d1 = t.d, e1 = t.e;
  Watch w1(n);
  EXPECT_EQ(imtql1(n, d1, e1, w1.watch()), 0) << label;
  EXPECT_EQ(w1.count(), 0) << label << ": unconverged values";
  EXPECT_TRUE(std::is_sorted(d1.begin(), d1.end())) << label;
  const double eig = eigenvalue_ratio(t1, unscaled(d1, s), reference);
  EXPECT_LT(eig, kLimit) << label;
  worsts().eigenvalue.see(eig, label + " imtql1");

  // rst1nx: first and last unit vectors and one vector v.
  Rng rng(77u + n);
  std::vector<double> v(n);
  for (double& x : v) x = rng.uniform();
  std::vector<double> d3 = t.d, e3 = t.e;
  std::vector<double> z3(3 * static_cast<std::size_t>(n), 0.0);
  std::copy(v.begin(), v.end(), z3.begin() + 2 * n);
  EXPECT_EQ(rst1nx(n, n, d3, e3, 1, 1, ColMajorView<double>(std::span(z3), n)), 0) << label;
  EXPECT_TRUE(same_bits(d3, d1)) << label << ": rst1nx and imtql1 eigenvalues differ";

  if (!full_carry) return;

  // imtql2 carrying the identity: z = Q^T.
  const int cols = std::max(n, 2);
  Dense z;
  z.n = n;
  z.a.assign(static_cast<std::size_t>(n) * cols, 0.0);
  for (int i = 0; i < n; ++i) z(i, i) = 1.0;
  std::vector<double> d2 = t.d, e2 = t.e;
  Watch w2(n);
  EXPECT_EQ(imtql2(cols - 2, n, n, d2, e2, ColMajorView<double>(std::span(z.a), n), w2.watch()), 0) << label;
  EXPECT_EQ(w2.count(), 0) << label << ": unconverged values";
  EXPECT_TRUE(same_bits(d2, d1)) << label << ": imtql1 and imtql2 eigenvalues differ";
  Dense q;  // q(k, i) = Q(k, i) = z(i, k)
  q.n = n;
  q.a.assign(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) q(k, i) = z(i, k);
  const double res = residual_ratio(t1, q, unscaled(d2, s));
  const double orth = orthogonality_ratio(q);
  EXPECT_LT(res, kLimit) << label;
  EXPECT_LT(orth, kLimit) << label;
  worsts().residual.see(res, label);
  worsts().orthogonality.see(orth, label);

  // The carried rows of rst1nx against the full carry.
  double vnorm = 0.0;
  for (double x : v) vnorm += std::abs(x);
  double worst = 0.0;
  bool first_last_same = true;
  for (int i = 0; i < n; ++i) {
    first_last_same = first_last_same && std::memcmp(&z3[i], &q(0, i), sizeof(double)) == 0 &&
                      std::memcmp(&z3[n + i], &q(n - 1, i), sizeof(double)) == 0;
    double proj = 0.0;
    for (int k = 0; k < n; ++k) proj += q(k, i) * v[k];
    worst = std::max(worst, std::abs(z3[2 * n + i] - proj));
  }
  EXPECT_TRUE(first_last_same) << label << ": first/last components differ from the full carry";
  const double pr = worst / (n * kEps * (vnorm > 0 ? vnorm : 1.0));
  EXPECT_LT(pr, kLimit) << label;
  worsts().projection.see(pr, label);
}

constexpr int kOrders[] = {1, 2, 3, 10, 100};

TEST(ImtqlStress, AllKindsFullCarry) {
  for (Kind k : kAllKinds)
    for (int n : kOrders) judge(k, n, true);
}

TEST(ImtqlStress, Order1000) {
  for (Kind k : kAllKinds) judge(k, 1000, k == Kind::random || k == Kind::wilkinson || k == Kind::graded_down);
}

// Beyond those limits some eigenvalues do not converge. That is not an error of
// the sweep (ierr stays 0) but it must not pass unnoticed: the values are
// flagged through the watch, and imtql2 still returns every value in
// ascending order with its row.
TEST(ImtqlStress, UnconvergedValuesAreFlaggedAndStillOrdered) {
  const int n = 1000;
  Tridiagonal below_normal = tridiagonal(Kind::random, n, 61);
  for (double& x : below_normal.d) x = std::ldexp(x, -1010);
  for (double& x : below_normal.e) x = std::ldexp(x, -1010);
  Tridiagonal graded = tridiagonal(Kind::random, n, 62);
  for (int i = 0; i < n; ++i) {
    const double g = std::pow(10.0, -20.0 * (n - 1 - i) / (n - 1));
    graded.d[i] *= g;
    graded.e[i] *= i > 0 ? std::sqrt(g * std::pow(10.0, -20.0 * (n - i) / (n - 1))) : 0.0;
  }
  for (const Tridiagonal* t : {&below_normal, &graded}) {
    std::vector<double> d = t->d, e = t->e;
    std::vector<double> z(3 * static_cast<std::size_t>(n), 1.0);
    Watch w(n);
    EXPECT_EQ(rst1nx(n, n, d, e, 1, 1, ColMajorView<double>(std::span(z), n), w.watch()), 0);
    EXPECT_GT(w.count(), 0);
    EXPECT_TRUE(std::is_sorted(d.begin(), d.end()));
  }
}

class PrintWorst : public ::testing::Environment {
public:
  void TearDown() override {
    const Worsts& w = worsts();
    std::printf("imtql2 worst residual ratio      %8.3f  (%s)\n", w.residual.value, w.residual.where.c_str());
    std::printf("imtql2 worst orthogonality ratio %8.3f  (%s)\n", w.orthogonality.value, w.orthogonality.where.c_str());
    std::printf("imtql1 worst eigenvalue ratio    %8.3f  (%s)\n", w.eigenvalue.value, w.eigenvalue.where.c_str());
    std::printf("rst1nx worst projection ratio    %8.3f  (%s)\n", w.projection.value, w.projection.where.c_str());
  }
};
const auto* const kPrint = ::testing::AddGlobalTestEnvironment(new PrintWorst);

}  // namespace
}  // namespace wexla::stress
