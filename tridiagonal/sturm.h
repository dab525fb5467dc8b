#pragma once
// Sturm counts and bisection on the leading matrices T_k of a symmetric
// tridiagonal matrix.
//
// The count of T_k at a shift x is the number of negative pivots of the LDL^T
// factorisation of T_k - x I:
//   q(1) = alpha(1) - x,  q(i) = (alpha(i) - x) - beta(i-1)^2 / q(i-1),
// formed exactly in that order; a pivot smaller in magnitude than `pivmin` is
// replaced by -pivmin, so no division by zero or overflow can occur. By Sylvester's
// law of inertia it is the number of eigenvalues of T_k below x, exact for a
// matrix within a few units of rounding of T_k (backward stable).
// Because the pivots of T_k are the first k pivots of T_n, one pass costs k
// divisions, whatever n is.
#include <span>
#include <vector>

#include "tridiagonal/lanczos_matrix.h"

namespace wexla {

class SturmMatrix {
public:
  // Copies alpha and the squares of beta(1..n-1) of `m`; n = m.order() >= 1.
  explicit SturmMatrix(const LanczosMatrix& m);
  // The same from the diagonal alpha(1..n), n = alpha.size() >= 1, and the
  // couplings beta, beta[k-1] between rows k and k+1: n - 1 of them, or n when
  // beta(n), the coupling to the step T_n leaves out, is to widen the bounds and
  // the norm as for a LanczosMatrix (the counts never read it).
  SturmMatrix(std::span<const double> alpha, std::span<const double> beta);

  int order() const { return static_cast<int>(d_.size()); }
  // Below every eigenvalue of every T_k (Gershgorin, beta(n) included, with a
  // margin); above them all. Finite for every matrix of finite entries whose
  // T_n has a finite norm: a beta(n) that would overflow them is left out.
  double lower_bound() const { return lower_; }
  double upper_bound() const { return upper_; }
  // Norm bound max|alpha| + 2 max|beta| (as LanczosMatrix::norm).
  double norm() const { return norm_; }
  // The pivot floor, DBL_MIN max(1, max beta^2): a count is exact for a matrix
  // within 2 pivmin() (and a few units of rounding) of T_k, so no bisection
  // resolves eigenvalues closer than that (entries near underflow).
  double pivmin() const { return pivmin_; }

  // Number of eigenvalues of T_k below x (1 <= k <= order()). Cost: k divisions.
  int count(int k, double x) const;
  // count(k, x[j]) for every j, out.size() == x.size(). The shifts are processed
  // side by side (vectorised across shifts; each lane performs the very operations
  // of count(), so the results are identical). Cost: k * x.size() divisions.
  void counts(int k, std::span<const double> x, std::span<int> out) const;

  // The index-th smallest eigenvalue of T_k (1 <= index <= k), bisected until the
  // interval cannot be halved in floating point. About 60 to 110 counts.
  double eigenvalue(int k, int index) const;

  // A group of eigenvalues of T_k that bisection could not separate within `tol`.
  struct Cluster {
    double value;      // midpoint of the final interval
    int first;         // index (from 1, ascending) of its lowest eigenvalue
    int multiplicity;  // number of eigenvalues in the interval
  };
  // All eigenvalues of T_k below `limit`, as clusters in ascending order: an
  // interval is split while it is wider than tol + 2 eps max(|a|, |b|); intervals
  // are split together, their midpoints counted in one call of counts(). Returns
  // the clusters in `out` (cleared first, storage reused). Cost: about
  // (number of clusters) * log2((limit - lower_bound()) / tol) counts of order k.
  void eigenvalues_below(int k, double limit, double tol, std::vector<Cluster>& out) const;

private:
  std::vector<double> d_;   // alpha(1..n)
  std::vector<double> e2_;  // beta(i)^2 at i-1, i = 1..n-1
  double pivmin_ = 0.0;
  double lower_ = 0.0;
  double upper_ = 0.0;
  double norm_ = 0.0;
};

}  // namespace wexla
