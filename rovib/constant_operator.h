#pragma once
// The 1 x 1 operator of one value: as block 0 of a Lanczos solve
// (lanczos/solver.h) and limit-only, its one level is that value, so that the
// solver's limit, relative to block 0's lowest level, becomes an absolute
// energy for the other blocks.
#include <span>

#include "lanczos/block_operator.h"
#include "parallel/thread_team.h"

namespace wexla::rovib {

class ConstantOperator final : public lanczos::BlockOperator {
public:
  explicit ConstantOperator(double value) : value_(value) {}
  int dim() const override { return 1; }
  // out = value in.
  void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam&) override {
    out[0] = value_ * in[0];
  }
  double flops() const override { return 1.0; }

private:
  double value_;
};

}  // namespace wexla::rovib
