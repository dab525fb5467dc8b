// Speed of the Hamiltonian action and of one Lanczos step, fast and plain, on
// synthetic operators of the program's sizes (the cost does not depend on the
// values). Single thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>

#include "wexla-1/compact_hamiltonian.h"
#include "wexla-1/compact_lanczos.h"
#include "wexla-1/hphi.h"
#include "wexla-1/lanczos.h"
#include "wexla-1/work_area.h"

namespace wexla {
namespace {

using Matrix = std::array<double, kMatrixSize>;

struct Problem {
  Problem() {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int m = 0; m < kGridPoints; ++m) {
      for (int n = 0; n <= m; ++n) {
        t1[n + kGridPoints * m] = t1[m + kGridPoints * n] = 1e-3 * u(rng);
        t2[n + kGridPoints * m] = t2[m + kGridPoints * n] = 1e-3 * u(rng);
      }
    }
    double ss = 0.0;
    for (int i = 1; i <= kGridPoints; ++i) {
      for (int j = 1; j <= kGridPoints; ++j) {
        area->vpot[grid_index(0, i, j)] = 0.09 * (1.0 + u(rng));
        const double x = u(rng);
        area->phi0[grid_index(0, i, j)] = x;
        ss += x * x;
      }
    }
    for (double& x : area->phi0) x /= std::sqrt(ss);
  }
  Matrix t1{}, t2{};
  std::unique_ptr<WorkArea> area = std::make_unique<WorkArea>();
  std::unique_ptr<GridVector> phi0a = std::make_unique<GridVector>();
};

struct Discard final : StepSink {
  void step(const LanczosRecord& r) override { benchmark::DoNotOptimize(r); }
};

void BM_hphi_plain(benchmark::State& state) {
  Problem p;
  for (auto _ : state) {
    hphi_plain(p.t1, p.t2, 0, *p.area);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_hphi_plain)->Unit(benchmark::kMicrosecond);

// The general interface: copies slot 0 in and out around the compact kernel.
void BM_hphi(benchmark::State& state) {
  Problem p;
  for (auto _ : state) {
    hphi(p.t1, p.t2, 0, *p.area);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_hphi)->Unit(benchmark::kMicrosecond);

// The kernel alone, as the recursion calls it, in one machine-code variant
// (registered in main for the variants this processor runs).
void BM_compact_hphi(benchmark::State& state, KernelIsa isa) {
  Problem p;
  auto t = std::make_unique<CompactKinetic>();
  auto v = std::make_unique<CompactVector>();
  auto z = std::make_unique<CompactVector>();
  auto w = std::make_unique<CompactVector>();
  t->load(p.t1, p.t2);
  v->gather(p.area->vpot, 0);
  z->gather(p.area->phi0, 0);
  for (auto _ : state) {
    compact_hphi(*t, *v, *z, *w, isa);
    benchmark::ClobberMemory();
  }
}

// One whole step of the recursion's fast path.
void BM_lanczos_step(benchmark::State& state) {
  Problem p;
  auto work = std::make_unique<CompactLanczos>();
  work->load(p.t1, p.t2, *p.area, *p.phi0a);
  std::int32_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(work->step(++k));
  }
}
BENCHMARK(BM_lanczos_step)->Unit(benchmark::kMicrosecond);

// One whole step of the plain loops (a fresh one-step recursion on the work area).
void BM_lanczos_step_plain(benchmark::State& state) {
  Problem p;
  Discard out;
  for (auto _ : state) {
    lanczos_plain(p.t1, p.t2, 0, 1, *p.area, *p.phi0a, out);
  }
}
BENCHMARK(BM_lanczos_step_plain)->Unit(benchmark::kMicrosecond);

// 100 steps through the public entry, copies in and out included.
void BM_lanczos_100_steps(benchmark::State& state) {
  Problem p;
  Discard out;
  for (auto _ : state) {
    auto area = std::make_unique<WorkArea>(*p.area);
    lanczos(p.t1, p.t2, 0, 100, *area, *p.phi0a, out);
  }
}
BENCHMARK(BM_lanczos_100_steps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wexla

int main(int argc, char** argv) {
  using wexla::KernelIsa;
  const std::pair<const char*, KernelIsa> variants[] = {
      {"BM_compact_hphi/baseline", KernelIsa::baseline},
      {"BM_compact_hphi/avx2", KernelIsa::avx2},
      {"BM_compact_hphi/avx512f", KernelIsa::avx512f},
  };
  for (const auto& [name, isa] : variants) {
    if (wexla::kernel_supported(isa)) {
      benchmark::RegisterBenchmark(name, wexla::BM_compact_hphi, isa)->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
