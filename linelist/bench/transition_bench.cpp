// The transition moments of two rotational blocks of J = 20's size with
// synthetic vectors: (J, kmin 0) against (J, kmin 1) on a 26 x 26 radial grid
// with 30 angular points per block (the default grid's sizes; dimensions
// 425880 and 405600 for J = 20), a few hundred states each, the charge dipole.
// Prints the sizes, the flops of the stated cost (three terms of Y per row), the time of the fast kernel
// (best of --repeat runs) for each thread count asked, and, with
// --plain STATES, the time of the plain loops on that many states of each
// block (their flops scale with the product of the two counts) and the fast
// kernel's bits against them.
//
//   linelist_bench [--J 20] [--states 300] [--threads 1,15] [--repeat 2] [--plain 24]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "dipole/charges.h"
#include "linelist/rotational_factors.h"
#include "linelist/transition_moments.h"
#include "linelist/vibrational_dipole.h"
#include "parallel/cores.h"
#include "parallel/thread_team.h"
#include "potential/constants.h"

namespace {

using namespace wexla;
using namespace wexla::linelist;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<double> synthetic(std::size_t n, std::uint64_t seed) {
  std::vector<double> v(n);
  std::uint64_t state = seed;
  for (double& x : v) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    x = static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-52 - 1.0;
  }
  return v;
}

std::vector<int> list(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::stoi(item));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int J = 20, states = 300, repeat = 2, plain = 0;
  std::vector<int> threads{1, parallel::available_cores()};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--J") J = std::stoi(value);
    else if (option == "--states") states = std::stoi(value);
    else if (option == "--threads") threads = list(value);
    else if (option == "--repeat") repeat = std::stoi(value);
    else if (option == "--plain") plain = std::stoi(value);
    else {
      std::fprintf(stderr, "linelist_bench: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  constexpr int nr = 26, n = 30;
  std::vector<double> r(nr);
  for (int i = 0; i < nr; ++i) r[i] = 1.1 + 2.4 * (i + 1) / (nr + 1);
  const AtomMasses water{atomic_mass::kH, atomic_mass::kO16, atomic_mass::kH};

  parallel::ThreadTeam build_team(parallel::available_cores());
  auto start = std::chrono::steady_clock::now();
  const VibrationalDipole dipole({r, r, n, J}, dipole::Charges(), water, build_team);
  std::printf("vibrational dipole: kmax %d, %d quadrature points, %.0f MB, %.2f s on %d threads\n", J,
              dipole.quadrature_points(), dipole.storage_bytes() / 1e6, seconds_since(start), build_team.size());

  const BlockId a{J, 0}, b{J, 1};
  const std::size_t dim_a = static_cast<std::size_t>(a.blocks()) * nr * nr * n;
  const std::size_t dim_b = static_cast<std::size_t>(b.blocks()) * nr * nr * n;
  const std::vector<double> va = synthetic(dim_a * states, 1), vb = synthetic(dim_b * states, 2);
  const std::vector<std::span<const double>> all_a = consecutive_states(va, dim_a),
                                             all_b = consecutive_states(vb, dim_b);
  const RotationalFactors factors = rotational_factors(a, b);
  const double flops = 2.0 * dim_a * states * states + 2.0 * n * dim_a * states * 3.0;
  std::printf("blocks (J %d, kmin 0) dim %zu and (J %d, kmin 1) dim %zu, %d states each: %.3g flops, vectors %.2f GB\n",
              J, dim_a, J, dim_b, states, flops, (va.size() + vb.size()) * 8.0 / 1e9);

  TransitionMoments moments(dipole);
  std::vector<double> T(static_cast<std::size_t>(states) * states);
  for (int t : threads) {
    parallel::ThreadTeam team(t);
    double best = 1e300;
    for (int run = 0; run < repeat; ++run) {
      start = std::chrono::steady_clock::now();
      moments.compute(factors, {a, all_a}, {b, all_b}, T, team);
      best = std::min(best, seconds_since(start));
    }
    std::printf("fast, %2d threads: %.3f s (best of %d), %.1f Gflop/s, %.0f line strengths/s\n", t, best, repeat,
                flops / best / 1e9, static_cast<double>(states) * states / best);
  }
  if (plain > 0) {
    const int m = std::min(plain, states);
    const std::vector<std::span<const double>> first_a(all_a.begin(), all_a.begin() + m),
        first_b(all_b.begin(), all_b.begin() + m);
    const BlockStates sa{a, first_a}, sb{b, first_b};
    std::vector<double> reference(static_cast<std::size_t>(m) * m), fast(reference.size());
    start = std::chrono::steady_clock::now();
    moments.compute_plain(factors, sa, sb, reference);
    const double plain_time = seconds_since(start);
    const double plain_flops = 2.0 * dim_a * m * m + 2.0 * n * dim_a * m * 3.0;
    parallel::ThreadTeam one(1);
    start = std::chrono::steady_clock::now();
    moments.compute(factors, sa, sb, fast, one);
    const double fast_time = seconds_since(start);
    std::printf(
        "plain loops, %d states each: %.3f s, %.2f Gflop/s; fast on 1 thread %.3f s (x %.1f); bits %s\n", m, plain_time,
        plain_flops / plain_time / 1e9, fast_time, plain_time / fast_time,
        std::memcmp(reference.data(), fast.data(), reference.size() * sizeof(double)) == 0 ? "equal" : "DIFFERENT");
  }
  return 0;
}
