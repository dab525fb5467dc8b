// Speed of the eigen step of wexla-2 (rst1nx with three carried columns, as the
// program calls it) for kl = 1000, 5000 and 10000, against the plain reference loops
// of the same algorithm measured in the same run, and of the whole run, also on
// extreme coefficients.
//
// The tridiagonal matrix comes from a plain Lanczos recursion (no
// reorthogonalisation) on a diagonal operator with 4900 vibrational-like levels,
// or from a real "ck.dat" when WEXLA2_CK_DAT names one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "coefficients/reader.h"
#include "coefficients/writer.h"
#include "tests/support/temp_folder.h"
#include "wexla-2/load_coefficients.h"
#include "wexla-2/rst1nx.h"
#include "wexla-2/run.h"
#include "wexla-2/tests/lanczos_like.h"
#include "wexla-2/tests/plain_imtql2.h"

namespace {

using namespace wexla;
constexpr int kSteps = 10000;

// d, e, w of kSteps Lanczos steps, in the layout of the arrays of wexla-2.
const testing::Tridiagonal& coefficients() {
  static const testing::Tridiagonal t = [] {
    if (const char* path = std::getenv("WEXLA2_CK_DAT")) {
      auto arrays = std::make_unique<SpectrumArrays>();
      CoefficientReader reader(path);
      load_coefficients(reader, kSteps, arrays->diag, arrays->subdiag,
                        ColMajorView<double>(std::span<double>(arrays->z), kSpectrumCapacity), arrays->record_of);
      testing::Tridiagonal r;
      r.d.assign(arrays->diag.begin(), arrays->diag.begin() + kSteps);
      r.e.assign(arrays->subdiag.begin(), arrays->subdiag.begin() + kSteps);
      r.w.assign(arrays->z.begin() + 2 * kSpectrumCapacity, arrays->z.begin() + 2 * kSpectrumCapacity + kSteps);
      return r;
    }
    return testing::lanczos_on_diagonal(testing::vibrational_levels(), kSteps, 1);
  }();
  return t;
}

// The program's storage: capacity 131072 rows, allocated once.
SpectrumArrays& arrays() {
  static auto a = std::make_unique<SpectrumArrays>();
  return *a;
}

void load(int kl) {
  const auto& t = coefficients();
  auto& a = arrays();
  for (int i = 0; i < kl; ++i) {
    a.diag[i] = t.d[i];
    a.subdiag[i] = t.e[i];
    a.z[2 * kSpectrumCapacity + i] = t.w[i];
  }
}

void BM_EigenStep(benchmark::State& state) {
  const int kl = static_cast<int>(state.range(0));
  auto& a = arrays();
  for (auto _ : state) {
    state.PauseTiming();
    load(kl);
    state.ResumeTiming();
    const int ierr = rst1nx(kSpectrumCapacity, kl, a.diag, a.subdiag, 1, 1,
                            ColMajorView<double>(std::span<double>(a.z), kSpectrumCapacity), QlWatch{a.unconverged});
    benchmark::DoNotOptimize(ierr);
    benchmark::DoNotOptimize(a.diag.data());
  }
}

// The same algorithm in plain reference loops: the baseline of the 5 % goal.
void BM_EigenStepPlain(benchmark::State& state) {
  const int kl = static_cast<int>(state.range(0));
  auto& a = arrays();
  for (auto _ : state) {
    state.PauseTiming();
    load(kl);
    state.ResumeTiming();
    for (int i = 0; i < kl; ++i) a.z[i] = a.z[kSpectrumCapacity + i] = 0.0;
    a.z[0] = 1.0;
    a.z[kSpectrumCapacity + kl - 1] = 1.0;
    plain::imtql2(1, kSpectrumCapacity, kl, a.diag.data(), a.subdiag.data(), a.z.data());
    benchmark::DoNotOptimize(a.diag.data());
  }
}

// The whole run of wexla-2: prompt, records from a "ck.dat", eigen step, report.
void BM_Wexla2Run(benchmark::State& state) {
  const int kl = static_cast<int>(state.range(0));
  const testing::TempFolder folder;
  const SpectrumFiles files{folder.path("wexla-2.out"), folder.path("ck.dat")};
  {
    const auto& t = coefficients();
    CoefficientWriter w(files.coefficients);
    for (int k = 1; k <= kl; ++k) w.append({k, t.d[k - 1], k < kSteps ? t.e[k] : 0.0, t.w[k - 1]});
    w.close();
  }
  for (auto _ : state) {
    state.PauseTiming();
    arrays() = SpectrumArrays{};
    std::istringstream in(std::to_string(kl) + "\n");
    std::ostringstream prompt, warnings;
    state.ResumeTiming();
    benchmark::DoNotOptimize(run_wexla2(arrays(), in, prompt, warnings, nullptr, files));
  }
}

// The whole run on coefficients no sound run gives, all alike for kl = 10000:
// 1e-310 (subnormal), NaN, 1e300. Each must finish in seconds, like a sound run.
void BM_Wexla2ExtremeRun(benchmark::State& state) {
  const double values[] = {1e-310, std::numeric_limits<double>::quiet_NaN(), 1e300};
  const double v = values[state.range(0)];
  const testing::TempFolder folder;
  const SpectrumFiles files{folder.path("wexla-2.out"), folder.path("ck.dat")};
  {
    CoefficientWriter w(files.coefficients);
    for (int k = 1; k <= kSteps; ++k) w.append({k, v, v, v});
    w.close();
  }
  for (auto _ : state) {
    state.PauseTiming();
    arrays() = SpectrumArrays{};
    std::istringstream in(std::to_string(kSteps) + "\n");
    std::ostringstream prompt, warnings;
    state.ResumeTiming();
    benchmark::DoNotOptimize(run_wexla2(arrays(), in, prompt, warnings, nullptr, files));
  }
}

BENCHMARK(BM_EigenStep)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EigenStepPlain)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Wexla2Run)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Wexla2ExtremeRun)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
