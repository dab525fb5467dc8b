// The contracted solve of the rotational blocks of one J against the direct
// Lanczos solve of the same blocks, on the default grid of water.
//
//   rovib_contracted_bench --J N [--limit CM1] [--cut CM1,...] [--threads N]
//                          [--jj-of J0] [--no-direct] [--levels]
// For J = N, both parities: the J = 0 ground (the direct solve of the J = 0
// block, which fixes the limit), then for each cut (above the limit) the
// contracted solve (step 1 for k = 0 .. N once, shared by both parities; step
// 2 per parity) and, unless --no-direct, the direct solve of both parity
// blocks (the program's way: J = 0 as the limit-only block 0). Prints, per
// cut, the states of step 1 and 2, the times of each part, and the largest
// difference of the levels from the direct ones with their bounds.
// --jj-of J0 makes step 1 with the centrifugal term of J0 instead of N (the
// states of one J serving another; step 2 adds the difference).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lanczos/solver.h"
#include "parallel/cores.h"
#include "parallel/thread_team.h"
#include "potential/bdata.h"
#include "rovib/contracted_solver.h"
#include "rovib/masses.h"
#include "rovib/rotational_basis.h"
#include "rovib/rotational_hamiltonian.h"

namespace {

using namespace wexla;
using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::vector<double> numbers(const std::string& text) {
  std::vector<double> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::atof(item.c_str()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int J = 3, threads = 1, jj_of = -1;
  double limit_cm1 = 10000.0;
  std::vector<double> cuts = {2000.0};
  bool direct = true, print_levels = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--J") J = std::atoi(value().c_str());
    else if (a == "--limit") limit_cm1 = std::atof(value().c_str());
    else if (a == "--cut") cuts = numbers(value());
    else if (a == "--threads") threads = std::atoi(value().c_str());
    else if (a == "--jj-of") jj_of = std::atoi(value().c_str());
    else if (a == "--no-direct") direct = false;
    else if (a == "--levels") print_levels = true;
    else {
      std::fprintf(stderr, "rovib_contracted_bench: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (threads <= 0) threads = parallel::available_cores();
  complete_bdata();
  const rovib::Masses water = rovib::Masses::water();
  const rovib::RotationalParameters rp;
  // Parity flags: p = 1 - J % 2 gives kmin = 0 (J + p odd -> kmin 1).
  const int p0 = J % 2 == 0 ? 0 : 1, p1 = 1 - p0;
  const rovib::RotationalBasis zero = rovib::rotational_basis(water, rp, 0, 0);
  const rovib::RotationalBasis b0 = rovib::rotational_basis(water, rp, J, p0);  // k = 0 .. J
  const rovib::RotationalBasis b1 = rovib::rotational_basis(water, rp, J, p1);  // k = 1 .. J
  rovib::RotationalHamiltonian h_zero(zero), h0(b0), h1(b1);

  lanczos::Settings s;
  s.threads = threads;
  s.page_ahead = threads >= 2;
  s.limit_cm1 = 0.0;
  Clock::time_point t0 = Clock::now();
  const lanczos::Block ground_blocks[] = {{&h_zero, 1, false}};
  const lanczos::Spectrum ground = lanczos::solve_spectrum(ground_blocks, s);
  const double reference = ground.lowest;
  const double limit = reference + limit_cm1 / kAutocm;
  std::printf("J = %d, limit %.1f cm-1 above the J = 0 ground %.6f cm-1 (%.3f s), %d threads\n", J, limit_cm1,
              reference * kAutocm, since(t0), threads);

  std::vector<lanczos::Level> direct_levels[2];
  if (direct) {
    s.limit_cm1 = limit_cm1;
    const lanczos::Block blocks[] = {{&h_zero, 1, true}, {&h0, 2, false}, {&h1, 3, false}};
    t0 = Clock::now();
    const lanczos::Spectrum d = lanczos::solve_spectrum(blocks, s);
    const double seconds = since(t0);
    for (const lanczos::Level& l : d.levels) direct_levels[l.block - 1].push_back(l);
    std::printf("direct: %.3f s; levels %zu + %zu; steps %d + %d, applies %d + %d\n", seconds,
                direct_levels[0].size(), direct_levels[1].size(), d.runs[1].steps, d.runs[2].steps,
                d.runs[1].matvecs, d.runs[2].matvecs);
  }

  parallel::ThreadTeam team(threads);
  for (const double cut : cuts) {
    const double top = limit + cut / kAutocm;
    std::vector<int> ks;
    for (int k = 0; k <= J; ++k) ks.push_back(k);
    const double jj = jj_of >= 0 ? jj_of * (jj_of + 1.0) : J * (J + 1.0);
    lanczos::Settings s1 = s;
    std::vector<lanczos::BlockRun> runs;
    t0 = Clock::now();
    const std::vector<rovib::ProjectionStates> states = rovib::solve_projections(b0, ks, jj, reference, top, s1, &runs);
    const double step1 = since(t0);
    int steps = 0, functions = 0;
    double worst_residual = 0.0;
    for (const lanczos::BlockRun& r : runs) steps += r.steps;
    for (const rovib::ProjectionStates& st : states) {
      functions += st.count();
      for (const double r : st.residuals) worst_residual = std::max(worst_residual, r);
    }
    std::printf("cut %.0f: step 1 %.3f s, %d states (", cut, step1, functions);
    for (const rovib::ProjectionStates& st : states) std::printf(" %d", st.count());
    std::printf(" ), %d Lanczos steps, worst state residual %.1e cm-1\n", steps, worst_residual * kAutocm);
    for (int parity = 0; parity < 2; ++parity) {
      const rovib::RotationalBasis& b = parity == 0 ? b0 : b1;
      const std::span<const rovib::ProjectionStates> mine =
          std::span<const rovib::ProjectionStates>(states).subspan(static_cast<std::size_t>(b.kmin()));
      t0 = Clock::now();
      const rovib::ContractedLevels c = rovib::contracted_levels(b, mine, limit, top, parity, team);
      const double step2 = since(t0);
      double worst_bound = 0.0;
      for (const lanczos::Level& l : c.levels) worst_bound = std::max(worst_bound, l.bound);
      std::printf("  kmin %d: N %d, %zu levels, %.3f s (matrix %.3f, eigen %.3f, vectors %.3f, bounds %.3f); worst "
                  "bound %.2e cm-1",
                  b.kmin(), c.states, c.levels.size(), step2, c.seconds_matrix, c.seconds_eigen, c.seconds_vectors,
                  c.seconds_bounds, worst_bound * kAutocm);
      if (direct) {
        const std::vector<lanczos::Level>& d = direct_levels[parity];
        double worst = 0.0;
        const std::size_t n = std::min(d.size(), c.levels.size());
        for (std::size_t l = 0; l < n; ++l) worst = std::max(worst, std::abs(d[l].energy - c.levels[l].energy));
        std::printf("; largest difference from direct %.2e cm-1 over %zu levels%s", worst * kAutocm, n,
                    d.size() != c.levels.size() ? " (COUNTS DIFFER)" : "");
      }
      std::printf("\n");
      if (print_levels) {
        for (std::size_t l = 0; l < c.levels.size(); ++l) {
          std::printf("    %4zu %14.6f %9.2e", l, (c.levels[l].energy - reference) * kAutocm, c.levels[l].bound * kAutocm);
          if (direct && l < direct_levels[parity].size())
            std::printf("  direct %14.6f %9.2e", (direct_levels[parity][l].energy - reference) * kAutocm,
                        direct_levels[parity][l].bound * kAutocm);
          std::printf("\n");
        }
      }
    }
  }
  return 0;
}
