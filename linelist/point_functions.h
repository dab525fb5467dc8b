#pragma once
// The angular point functions of one projection block, at any x, and the
// Gauss-Legendre quadrature that integrates products of them.
//
// PointBasis(k, n): the order-k point basis of gsleg (angular/gsleg.h) with n
// points, the basis of block k of every rotational block (rovib/angular_blocks.h
// fills its points from the same call): points x_j ascending, coefficients
// u(a, j). Its point functions are
//   theta^k_j(x) = sum_{a=1..n} u(a, j) Pbar_{k+a-1}^k(x),
// with Pbar_l^k the normalised associated Legendre functions without the phase
// (-1)^k (angular/legendre.h; Pbar_k^k > 0 inside (-1, 1)): the functions in
// which the couplings of neighbouring blocks (angheg's cp and cm, the rovib
// Hamiltonian's -g2 up) are the matrix of sqrt(l(l+1) - k(k+1)) between
// Pbar_l^(k+1) and Pbar_l^k. (gsleg makes each function positive at its own
// point in the phase of sylm, (-1)^k Pbar; in the functions above that is the
// sign (-1)^k at the own point.) They are orthonormal on [-1, 1].
// values(x, out): out[j] = theta^k_j(x), j = 0 .. n - 1: sylm's values times
// (-1)^k, the sum over a ascending; |x| <= 1. Cost about 2 n^2 flops plus sylm.
//
// gauss_legendre(N): the N-point Gauss-Legendre rule on [-1, 1], 1 <= N <= 300:
// the zeros of P_N by Newton's iteration (P_N and P_N' by the three-term
// recursion) from cos(pi (i + 3/4)/(N + 1/2)), until a step is below 1e-16,
// the weights 2 / ((1 - x^2) P_N'(x)^2); the negative half computed, the other
// mirrored (x = 0 exactly for odd N). Points ascending. It integrates every
// polynomial of degree <= 2N - 1 exactly to rounding (gsleg's order-0 points
// serve the basis but are converged only to about 1e-12). IEEE operations
// only (portable::cos): the same bits on every machine.
// Since theta^k_a theta^k'_b = (1 - x^2)^((k + k')/2) times a polynomial of
// degree 2n - 2, the rule with N points is exact for
//   theta^k_a(x) f(x) theta^k_b(x)                 when 2k + 2n - 2 + deg f <= 2N - 1,
//   theta^(k+1)_a(x) sqrt(1 - x^2) f(x) theta^k_b(x)  when 2k + 2n + deg f <= 2N - 1,
// f a polynomial.
//
// weighted_values(basis, rule): the table sqrt(w_q) theta^k_j(x_q), element
// (q, j) at q n + j (q = 0 .. N - 1): the products of two such tables summed
// over q are the rule's integrals.
//
// gsleg keeps static work storage: PointBasis, one construction at a time.
// Cost: gsleg, order n^3; the rule about 3 N^2 flops per Newton step.
#include <span>
#include <vector>

namespace wexla::linelist {

class PointBasis {
public:
  PointBasis(int k, int n);
  int k() const { return k_; }
  int n() const { return n_; }
  std::span<const double> points() const { return x_; }
  // u(a, j), a, j = 1..n, at (a - 1) + n (j - 1).
  std::span<const double> coefficients() const { return u_; }
  // out: n values; work: n + 1 values (sylm's table).
  void values(double x, std::span<double> out, std::span<double> work) const;

private:
  int k_, n_;
  std::vector<double> x_, u_;
};

struct Quadrature {
  std::vector<double> points;   // ascending
  std::vector<double> weights;  // positive, summing to 2
  int size() const { return static_cast<int>(points.size()); }
};

Quadrature gauss_legendre(int points);

std::vector<double> weighted_values(const PointBasis& basis, const Quadrature& rule);

}  // namespace wexla::linelist
