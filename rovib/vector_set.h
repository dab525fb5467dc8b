#pragma once
// A set of vectors of one length, and the two dense products a contracted
// basis needs: the matrix of inner products of two sets, and linear
// combinations of a set's vectors.
//
// VectorSet(dim, count): `count` vectors of `dim` values, vector f starting at
// f ld(), ld() = dim rounded up to whole SIMD vectors (simd.h); the padding
// is zero and stays zero (combine writes it as zero sums).
//
//   inner_products(a, b, g, team): g(i, j) = sum_{x = 0 .. dim - 1} a_i(x) b_j(x),
//     g column-major a.count() x b.count(); each sum over x ascending from
//     0.0, one product and one addition per term (the plain loop's bits).
//   combine(a, c, columns, y, team): y_l = sum_{i = 0 .. a.count() - 1} c(i, l) a_i
//     for l < columns, c column-major a.count() x columns; each element's sum
//     over i ascending from 0.0.
// Both are vectorised across independent outputs (the lanes of b's
// elements j, or of y's elements x) in the register blocks of
// register_kernel.h, and cut into pieces of whole outputs that `team` hands
// out: the same bits for any team size, equal to the plain loops
// (inner_products_plain, combine_plain, kept as the reference).
//
// Storage: inner_products transposes b into a scratch of dim x b.count()
// (padded) values and its output rows, allocated per call; combine allocates
// nothing. Cost: 2 dim a.count() b.count() and 2 dim a.count() columns flops.
#include <cstddef>
#include <span>

#include "parallel/thread_team.h"
#include "rovib/register_kernel.h"

namespace wexla::rovib {

class VectorSet {
public:
  VectorSet() = default;
  VectorSet(int dim, int count);

  int dim() const { return dim_; }
  int count() const { return count_; }
  int ld() const { return ld_; }
  std::span<double> vector(int f) {
    return {data_.data() + static_cast<std::size_t>(f) * ld_, static_cast<std::size_t>(dim_)};
  }
  std::span<const double> vector(int f) const {
    return {data_.data() + static_cast<std::size_t>(f) * ld_, static_cast<std::size_t>(dim_)};
  }
  double* data() { return data_.data(); }
  const double* data() const { return data_.data(); }
  std::size_t bytes() const { return data_.bytes(); }

private:
  int dim_ = 0, count_ = 0, ld_ = 0;
  kernel::AlignedDoubles data_;
};

// a.dim() == b.dim(); g.size() == a.count() b.count().
void inner_products(const VectorSet& a, const VectorSet& b, std::span<double> g, parallel::ThreadTeam& team);
void inner_products_plain(const VectorSet& a, const VectorSet& b, std::span<double> g);

// c.size() == a.count() columns; y.dim() == a.dim(), y.count() >= columns;
// y's vectors l < columns are overwritten.
void combine(const VectorSet& a, std::span<const double> c, int columns, VectorSet& y, parallel::ThreadTeam& team);
void combine_plain(const VectorSet& a, std::span<const double> c, int columns, VectorSet& y);

}  // namespace wexla::rovib
