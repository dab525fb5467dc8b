// Speed of the Sturm counts and of the convergence diagram at the size of a full
// run: a plain Lanczos matrix of 10000 steps on a 4900-dimensional operator with
// a spread like the stretching problem's (4e3 to 1e7 cm-1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/support/synthetic_run.h"
#include "tridiagonal/sturm.h"
#include "wexla-levels/convergence.h"
#include "wexla-levels/level_table.h"

namespace {

using namespace wexla;

const SturmMatrix& full_size_matrix() {
  static const SturmMatrix m = [] {
    testing::DiagonalProblem p;
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> u(-1, 1);
    const auto e1 = [](int n, double w) {
      return n > 20 ? 0.09 + 27.0 * std::pow((n - 20) / 50.0, 2) : w * (n + 0.5) - 0.0002 * (n + 0.5) * (n + 0.5);
    };
    for (int a = 0; a < 70; ++a) {
      for (int b = 0; b < 70; ++b) {
        p.lambda.push_back(e1(a, 0.0175) + e1(b, 0.0178));
        p.sum_vector.push_back(1.0);
        p.start.push_back(u(g));
      }
    }
    return SturmMatrix(testing::plain_lanczos(p, 10000));
  }();
  return m;
}

std::vector<double> shifts(int n) {
  std::vector<double> x(n);
  for (int j = 0; j < n; ++j) x[j] = (4000.0 + 3000.0 * j) / kAutocm;
  return x;
}

// One shift at a time, the plain loop.
void BM_SturmCountScalar(benchmark::State& state) {
  const SturmMatrix& m = full_size_matrix();
  const auto x = shifts(8);
  for (auto _ : state) {
    int total = 0;
    for (const double s : x) total += m.count(m.order(), s);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 8 * m.order());
}
BENCHMARK(BM_SturmCountScalar);

// Eight shifts side by side.
void BM_SturmCountsVectorised(benchmark::State& state) {
  const SturmMatrix& m = full_size_matrix();
  const auto x = shifts(8);
  std::vector<int> out(8);
  for (auto _ : state) {
    m.counts(m.order(), x, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 8 * m.order());
}
BENCHMARK(BM_SturmCountsVectorised);

// The whole diagram: 120 step counts, eigenvalues below 30000 cm-1 to 1.7e-6 cm-1.
void BM_ConvergenceDiagram(benchmark::State& state) {
  const SturmMatrix& m = full_size_matrix();
  const auto ks = sample_step_counts(m.order(), 120);
  const double tol = default_thresholds(m.norm() * kAutocm).merge_tol / kAutocm;
  for (auto _ : state) {
    auto d = convergence_diagram(m, ks, 30000.0 / kAutocm, tol);
    benchmark::DoNotOptimize(d.data());
  }
}
BENCHMARK(BM_ConvergenceDiagram)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
