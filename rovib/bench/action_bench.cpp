// Speed of one Hamiltonian action on the default grid (26 x 26 x 30), for one
// thread and for every hardware thread, against the machine's non-fused
// floating-point peak measured in the same run by a register kernel of
// independent vector multiplies and adds (as wide as the build's vectors):
// the J = 0 symmetry blocks, and the rotational blocks of water for J = 3 and
// J = 7 (both parities: k = 0 .. J and k = 1 .. J).
// Counters: flops (per apply), flop/s, peak flop/s (same thread count),
// peak_fraction.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "parallel/thread_team.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/block_hamiltonian.h"
#include "rovib/rotational_basis.h"
#include "rovib/rotational_hamiltonian.h"
#include "rovib/simd.h"

namespace wexla::rovib {
namespace {

using simd::kLanes;
using simd::Vec;

const Basis& default_basis() {
  static const Basis basis = [] {
    complete_bdata();
    return Basis(BasisParameters{}, Masses::water());
  }();
  return basis;
}

int all_threads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// 8 independent multiply chains and 8 independent add chains, each a named
// register: enough to keep the vector pipelines busy through their latency.
// The factors keep the values normal for any number of rounds.
double peak_kernel(long rounds) {
  const Vec shrink = Vec{} + 0.9999999999;
  const Vec step = Vec{} + 1e-9;
  Vec m0 = Vec{} + 1.0, m1 = Vec{} + 1.1, m2 = Vec{} + 1.2, m3 = Vec{} + 1.3;
  Vec m4 = Vec{} + 1.4, m5 = Vec{} + 1.5, m6 = Vec{} + 1.6, m7 = Vec{} + 1.7;
  Vec a0 = Vec{} + 0.0, a1 = Vec{} + 0.1, a2 = Vec{} + 0.2, a3 = Vec{} + 0.3;
  Vec a4 = Vec{} + 0.4, a5 = Vec{} + 0.5, a6 = Vec{} + 0.6, a7 = Vec{} + 0.7;
  for (long r = 0; r < rounds; ++r) {
    m0 = m0 * shrink;
    a0 = a0 + step;
    m1 = m1 * shrink;
    a1 = a1 + step;
    m2 = m2 * shrink;
    a2 = a2 + step;
    m3 = m3 * shrink;
    a3 = a3 + step;
    m4 = m4 * shrink;
    a4 = a4 + step;
    m5 = m5 * shrink;
    a5 = a5 + step;
    m6 = m6 * shrink;
    a6 = a6 + step;
    m7 = m7 * shrink;
    a7 = a7 + step;
    // Opaque to the optimiser: no round is folded into another.
    asm volatile("" : "+v"(m0), "+v"(m1), "+v"(m2), "+v"(m3), "+v"(m4), "+v"(m5), "+v"(m6), "+v"(m7));
    asm volatile("" : "+v"(a0), "+v"(a1), "+v"(a2), "+v"(a3), "+v"(a4), "+v"(a5), "+v"(a6), "+v"(a7));
  }
  const Vec total =
      ((m0 + m1) + (m2 + m3)) + ((m4 + m5) + (m6 + m7)) + ((a0 + a1) + (a2 + a3)) + ((a4 + a5) + (a6 + a7));
  double sum = 0.0;
  for (int l = 0; l < kLanes; ++l) sum += total[l];
  return sum;
}
constexpr int kChains = 8;

// Non-fused peak of `threads` threads running the kernel at once, flop/s.
double measured_peak(int threads) {
  static std::map<int, double> cache;
  if (const auto it = cache.find(threads); it != cache.end()) return it->second;
  constexpr long kRounds = 1L << 25;
  parallel::ThreadTeam team(threads);
  std::vector<double> sink(threads);
  auto task = [&](int t) { sink[t] = peak_kernel(kRounds); };
  team.run(task, threads);  // warm up the cores
  const auto start = std::chrono::steady_clock::now();
  team.run(task, threads);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(sink.data());
  const double flops = static_cast<double>(threads) * kRounds * kChains * 2.0 * kLanes;
  return cache[threads] = flops / seconds;
}

void BM_peak(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  double peak = 0.0;
  for (auto _ : state) peak = measured_peak(threads);
  state.counters["peak_flop/s"] = peak;
}
BENCHMARK(BM_peak)->Arg(1)->Arg(all_threads())->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_apply(benchmark::State& state) {
  const Block block = state.range(0) == 0 ? Block::a1 : Block::b2;
  const int threads = static_cast<int>(state.range(1));
  const Basis& basis = default_basis();
  BlockHamiltonian h(basis, block);
  parallel::ThreadTeam team(threads);
  std::vector<double> in(h.dim(), 1.0 / std::sqrt(static_cast<double>(h.dim()))), out(h.dim());
  for (auto _ : state) {
    h.apply(in, out, team);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double flops = h.flops();
  const double peak = measured_peak(threads);
  state.counters["flops"] = flops;
  state.counters["flop/s"] = benchmark::Counter(flops, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_flop/s"] = peak;
  state.SetLabel(block_name(block));
  // Fraction of peak: flop/s over peak, from the measured time per iteration.
  state.counters["peak_fraction"] = benchmark::Counter(flops / peak, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_apply)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8, all_threads()}})
    ->ArgNames({"b2", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The rotational basis of water for J and parity flag p on the default grid.
const RotationalBasis& rotational_basis_of(int J, int p) {
  static std::map<std::pair<int, int>, std::unique_ptr<RotationalBasis>> cache;
  auto& slot = cache[{J, p}];
  if (!slot) {
    complete_bdata();
    slot = std::make_unique<RotationalBasis>(rotational_basis(Masses::water(), RotationalParameters{}, J, p));
  }
  return *slot;
}

void BM_rotational(benchmark::State& state) {
  const int J = static_cast<int>(state.range(0)), kmin = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  const RotationalBasis& basis = rotational_basis_of(J, J + kmin);  // J + p even for kmin = 0
  RotationalHamiltonian h(basis);
  parallel::ThreadTeam team(threads);
  std::vector<double> in(h.dim(), 1.0 / std::sqrt(static_cast<double>(h.dim()))), out(h.dim());
  for (auto _ : state) {
    h.apply(in, out, team);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double flops = h.flops();
  const double peak = measured_peak(threads);
  state.counters["flops"] = flops;
  state.counters["flop/s"] = benchmark::Counter(flops, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_flop/s"] = peak;
  state.counters["peak_fraction"] = benchmark::Counter(flops / peak, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_rotational)
    ->ArgsProduct({{3, 7}, {0, 1}, {1, 2, 4, 8, all_threads()}})
    ->ArgNames({"J", "kmin", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wexla::rovib

BENCHMARK_MAIN();
