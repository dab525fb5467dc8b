// Cost of the pieces of high-J rotational blocks on the default grid of water
// (26 x 26 radial points, 30 angular points per block), one thread unless
// stated: the angular blocks of one (J, parity) block built alone, the order
// bases to k = J once and every block of J = 0 .. J from them, the
// construction of the exchange operator and one application of it (on one
// thread and on a team of 4). Counters: flops (per apply), flop/s.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "angular/projection_bases.h"
#include "parallel/thread_team.h"
#include "potential/bdata.h"
#include "rovib/angular_blocks.h"
#include "rovib/exchange.h"
#include "rovib/rotational_basis.h"

namespace wexla::rovib {
namespace {

constexpr int kPoints = 30;

void BM_blocks_alone(benchmark::State& state) {
  const int J = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(angular_blocks(J, 0, kPoints).storage_bytes());
}
BENCHMARK(BM_blocks_alone)->Arg(7)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_blocks_of_every_J(benchmark::State& state) {
  const int top = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const ProjectionBases bases(kPoints, top);
    std::size_t bytes = 0;
    for (int J = 0; J <= top; ++J)
      for (int p : {0, 1})
        if (J > 0 || p == 0) bytes += angular_blocks(bases, J, p).storage_bytes();
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_blocks_of_every_J)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

const RotationalBasis& default_basis(int J) {
  static std::vector<std::unique_ptr<RotationalBasis>> bases(51);
  auto& slot = bases[J];
  if (!slot) {
    complete_bdata();
    slot = std::make_unique<RotationalBasis>(rotational_basis(Masses::water(), RotationalParameters{}, J, 0));
  }
  return *slot;
}

void BM_exchange_construction(benchmark::State& state) {
  const RotationalBasis& basis = default_basis(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ExchangeOperator(basis).storage_bytes());
}
BENCHMARK(BM_exchange_construction)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_exchange_apply(benchmark::State& state) {
  const RotationalBasis& basis = default_basis(static_cast<int>(state.range(0)));
  ExchangeOperator p12(basis);
  parallel::ThreadTeam team(static_cast<int>(state.range(1)));
  std::vector<double> in(p12.dim(), 1e-3), out(p12.dim());
  for (auto _ : state) {
    p12.apply(in, out, team);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["flops"] = p12.flops();
  state.counters["flop/s"] = benchmark::Counter(p12.flops(), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_exchange_apply)->Args({20, 1})->Args({20, 4})->Args({50, 1})->Args({50, 4})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wexla::rovib

BENCHMARK_MAIN();
