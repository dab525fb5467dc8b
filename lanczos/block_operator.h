#pragma once
// A real symmetric operator on the vectors of one symmetry block: what the
// Lanczos recursion needs of the Hamiltonian, and all it needs.
#include <span>

namespace wexla::lanczos {

class BlockOperator {
public:
  virtual ~BlockOperator() = default;
  // Length of the block's vectors.
  virtual int dim() const = 0;
  // out = H in; in.size() == out.size() == dim(), in and out distinct. The same
  // input gives the same bits, whatever the number of threads.
  virtual void apply(std::span<const double> in, std::span<double> out) = 0;
};

}  // namespace wexla::lanczos
