/*
 * Sums 3j symbols, Wang weights and phases over the signs of the projections to get the factors
 * joining two blocks. rotational_factors walks the k of block a and asks b which of k, k - 1 and k
 * + 1 it has. Each term goes through wigner_3j_one, which turns away impossible arguments before a
 * closed form is evaluated. Nothing is kept between calls.
 */
#include "linelist/rotational_factors.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

namespace wexla::linelist {

namespace {

constexpr double kInvSqrt2 = 0.70710678118654752440;

// <j1 m1; 1 q | j m>, m = m1 + q, j = j1 - 1, j1 or j1 + 1, |q| <= 1, |m1| <= j1,
// |m| <= j: the closed forms (every product of integers exact in a double).
double clebsch_gordan_one(int j1, int q, int j, int m) {
  const double J = j1, M = m;
  if (j == j1 + 1) {
    const double d = (2.0 * J + 1.0) * (2.0 * J + 2.0);
    if (q == 1) return std::sqrt((J + M) * (J + M + 1.0) / d);
    if (q == -1) return std::sqrt((J - M) * (J - M + 1.0) / d);
    return std::sqrt((J - M + 1.0) * (J + M + 1.0) / ((2.0 * J + 1.0) * (J + 1.0)));
  }
  if (j == j1) {
    const double d = 2.0 * J * (J + 1.0);
    if (q == 1) return -std::sqrt((J + M) * (J - M + 1.0) / d);
    if (q == -1) return std::sqrt((J - M) * (J + M + 1.0) / d);
    return M / std::sqrt(J * (J + 1.0));
  }
  const double d = 2.0 * J * (2.0 * J + 1.0);
  if (q == 1) return std::sqrt((J - M) * (J - M + 1.0) / d);
  if (q == -1) return std::sqrt((J + M + 1.0) * (J + M) / d);
  return -std::sqrt((J - M) * (J + M) / (J * (2.0 * J + 1.0)));
}

// s(K) of a block with kmin: the weight of f_|K| in F_K.
double wang(int K, int kmin) {
  if (K == 0) return 1.0;
  if (K > 0) return kInvSqrt2;
  // kmin - K is positive here; kmin = 0, K = -1 gives 1, odd, hence the minus sign.
  return (kmin - K) % 2 == 0 ? kInvSqrt2 : -kInvSqrt2;
}

double sign(int n) { return n % 2 == 0 ? 1.0 : -1.0; }

}  // namespace

double wigner_3j_one(int j1, int m1, int q, int j3, int m3) {
  if (m1 + q + m3 != 0 || q < -1 || q > 1 || j1 < 0 || j3 < 0) return 0.0;
  // j1 = j3 = 0 must stop here, since the j = j1 form would divide by zero; the projection bounds
  // keep the square roots' arguments from going negative.
  if (std::abs(j1 - j3) > 1 || j1 + j3 < 1 || std::abs(m1) > j1 || std::abs(m3) > j3) return 0.0;
  return sign(j1 - 1 + m3) * clebsch_gordan_one(j1, q, j3, -m3) / std::sqrt(2.0 * j3 + 1.0);
}

RotationalFactors rotational_factors(const BlockId& a, const BlockId& b) {
  assert(a.J >= a.kmin && b.J >= b.kmin && (a.kmin == 0 || a.kmin == 1) && (b.kmin == 0 || b.kmin == 1));
  RotationalFactors f{a, b, std::vector<double>(a.J + 1, 0.0), std::vector<double>(a.J + 1, 0.0),
                      std::vector<double>(a.J + 1, 0.0)};
  // The signed projections of |k|: +k and -k, k = 0 once.
  auto each = [](int k, auto&& body) {
    body(k);
    if (k != 0) body(-k);
  };
  auto B = [&](int k, int kp) {
    double sum = 0.0;
    each(k, [&](int K) {
      each(kp, [&](int Kp) {
        const int v = K - Kp;
        // For k = 2, kp = 1 the pairs (2, 1) and (-2, -1) pass; (2, -1) has v = 3 and is skipped.
        if (v != 1 && v != -1) return;
        const double w = sign(K) * wigner_3j_one(a.J, K, -v, b.J, -Kp);
        sum = sum + w * ((wang(K, a.kmin) * wang(Kp, b.kmin)) * (-v * kInvSqrt2));
      });
    });
    return sum;
  };
  // With a = (1, 0), b = (0, 0) the loop gives A[0] = -1/sqrt3 and down[1] = 1/sqrt3; the other
  // entries keep their initial zero.
  for (int k = a.kmin; k <= a.J; ++k) {
    if (b.has(k)) {
      double sum = 0.0;
      each(k, [&](int K) {
        const double w = sign(K) * wigner_3j_one(a.J, K, 0, b.J, -K);
        sum = sum + w * (wang(K, a.kmin) * wang(K, b.kmin));
      });
      f.A[k] = sum;
    }
    // At k = 0 this asks for -1, below either kmin, so down[0] stays zero.
    if (b.has(k - 1)) f.down[k] = B(k, k - 1);
    if (b.has(k + 1)) f.up[k] = B(k, k + 1);
  }
  return f;
}

}  // namespace wexla::linelist
