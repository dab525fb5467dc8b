#pragma once
// The dense reference eigen solver of the tests: cyclic Jacobi rotations on the
// full symmetric matrix, a method independent of the Householder, QL and
// bisection code under test. Slow (about 4 n^3 multiplies per sweep) but
// accurate to a few units of rounding of the matrix norm.
#include <span>
#include <vector>

namespace wexla::testing {

struct DenseEigen {
  int n = 0;
  std::vector<double> values;   // ascending
  std::vector<double> vectors;  // n x n, column-major: column k, unit length, belongs to values[k]
  std::span<const double> vector(int k) const {
    return std::span<const double>(vectors).subspan(static_cast<std::size_t>(n) * k, n);
  }
};

// All eigenvalues and eigenvectors of the symmetric n x n matrix `a`
// (column-major, both triangles given). Sweeps until the off-diagonal part is
// below 1e-18 of the matrix's Frobenius norm, at most 100 sweeps.
DenseEigen jacobi_eigen(std::vector<double> a, int n);

// The full symmetric matrix (column-major) of the tridiagonal matrix with
// diagonal d(1..n) and off-diagonal e(2..n), e(k) coupling k - 1 and k; e(1)
// is ignored.
std::vector<double> dense_tridiagonal(const std::vector<double>& d, const std::vector<double>& e);

}  // namespace wexla::testing
