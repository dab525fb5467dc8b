#pragma once
// The index of a value on a product grid R1 x R2 x x, the storage of every
// grid vector and grid table of the triatomic: the value at the 0-based point
// (i, j, a) lies at (i n2 + j) nx + a from the start, the angular index
// innermost, then R2, then R1. A rotational block repeats such grids once per
// projection block k (block(k) gives the start of the k-th).
//
// The view does not own its data; indices are checked only by an assert
// (debug builds).
#include <cassert>
#include <cstddef>
#include <span>

namespace wexla {

struct ProductGridShape {
  int n1 = 0;  // R1 points
  int n2 = 0;  // R2 points
  int nx = 0;  // angular points
  std::size_t size() const { return static_cast<std::size_t>(n1) * n2 * nx; }
  std::size_t index(int i, int j, int a) const {
    assert(i >= 0 && i < n1 && j >= 0 && j < n2 && a >= 0 && a < nx);
    return (static_cast<std::size_t>(i) * n2 + j) * nx + a;
  }
  // The start of the row of nx angular values at (i, j).
  std::size_t row(int i, int j) const { return index(i, j, 0); }
  // The start of the b-th grid of a sequence of grids of this shape.
  std::size_t block(int b) const { return static_cast<std::size_t>(b) * size(); }
  friend bool operator==(const ProductGridShape&, const ProductGridShape&) = default;
};

template <class T>
class ProductGridView {
public:
  ProductGridView(std::span<T> data, ProductGridShape shape) : data_(data), shape_(shape) {
    assert(data.size() >= shape.size());
  }
  T& operator()(int i, int j, int a) const { return data_[shape_.index(i, j, a)]; }
  // The nx angular values at (i, j).
  std::span<T> row(int i, int j) const { return data_.subspan(shape_.row(i, j), static_cast<std::size_t>(shape_.nx)); }
  const ProductGridShape& shape() const { return shape_; }
  std::span<T> data() const { return data_; }

private:
  std::span<T> data_;
  ProductGridShape shape_;
};

template <class T>
ProductGridView(std::span<T>, ProductGridShape) -> ProductGridView<T>;

}  // namespace wexla
