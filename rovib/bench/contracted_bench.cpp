// The solvers of the rotational blocks of one J on the default grid of water,
// side by side: the direct Lanczos recursion on each block (the reference),
// the recursion on a Chebyshev filter of each block (filtered_solver.h) and
// the two-step contraction (contracted_solver.h).
//
//   rovib_contracted_bench --J N [--limit CM1] [--threads N] [--methods LIST]
//                          [--degree D] [--gap CM1] [--cut CM1,...]
//                          [--jj-of J0] [--parity + | -] [--levels]
// For J = N, both parity blocks (or one with --parity), every level up to
// --limit (default 10000) cm-1 above the J = 0 ground (the direct solve of
// the J = 0 block). --methods (default direct,filtered,contracted) picks
// the solvers. Prints for each: its seconds, Lanczos steps and applications
// of the block Hamiltonians, levels, the largest bound, and the largest
// difference from the direct levels (matched in order; a different count is
// named). --degree and --gap set the filter (8, 1000 cm-1); --cut the
// contraction's step-1 cuts above the limit (default 4000,8000,12000), with
// step 1 made once for k = 0 .. N and shared by both parities; --jj-of J0
// makes step 1 with the centrifugal term of J0 (one step 1 for several J;
// step 2 adds the difference). --threads 0: every core the process may use.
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
#include "rovib/filtered_solver.h"
#include "rovib/masses.h"
#include "rovib/rotational_basis.h"
#include "rovib/rotational_hamiltonian.h"

namespace {

using namespace wexla;
using Clock = std::chrono::steady_clock;
// A steady clock, so the seconds stay right when the system time is adjusted during a run.
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Splits at commas and converts each item with atof: 4000,8000 gives two numbers. An item that is
// no number becomes 0, and an empty text gives an empty list, for which the cut loop in main does
// nothing.
std::vector<double> numbers(const std::string& text) {
  std::vector<double> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::atof(item.c_str()));
  return out;
}

// Energies stay in hartree here and print_compared converts them to cm-1. reference_levels stays 0
// when there is no direct solve to compare with.
struct Compared {
  double worst_bound = 0, worst_difference = 0;
  std::size_t levels = 0, reference_levels = 0;
};

// levels (ascending) against the direct ones, in order.
Compared compare(const std::vector<lanczos::Level>& levels, const std::vector<lanczos::Level>* direct) {
  Compared c;
  c.levels = levels.size();
  for (const lanczos::Level& l : levels) c.worst_bound = std::max(c.worst_bound, l.bound);
  if (direct == nullptr) return c;
  c.reference_levels = direct->size();
  // Pairs by position over the shorter list. A level missing from one list shifts every later
  // pair, so a large difference beside unequal counts can mean a lost level rather than poor
  // energies.
  for (std::size_t l = 0; l < std::min(levels.size(), direct->size()); ++l)
    c.worst_difference = std::max(c.worst_difference, std::abs(levels[l].energy - (*direct)[l].energy));
  return c;
}

void print_compared(const Compared& c, bool direct) {
  std::printf("%zu levels, largest bound %.2e cm-1", c.levels, c.worst_bound * kAutocm);
  if (direct) {
    std::printf(", largest difference from direct %.2e cm-1", c.worst_difference * kAutocm);
    if (c.levels != c.reference_levels) std::printf(" (direct has %zu levels)", c.reference_levels);
  }
  std::printf("\n");
}

// The filtered solve of J = first .. last, both parities of each J side by
// side (or each block alone with one_at_a_time), one J after the other on
// every thread: a line per J and the sums.
int sweep(int first, int last, double limit_cm1, int threads, int degree, double gap_cm1, double kept_mb,
          bool one_at_a_time, bool direct) {
  // Comes before the first basis is built, because the radial grid builder reads the record this
  // completes.
  complete_bdata();
  const rovib::Masses water = rovib::Masses::water();
  const rovib::RotationalParameters rp;
  const rovib::RotationalBasis zero = rovib::rotational_basis(water, rp, 0, 0);
  rovib::RotationalHamiltonian h_zero(zero);
  lanczos::Settings s;
  s.threads = threads;
  s.page_ahead = threads >= 2;
  s.rule_scale = kAutocm;
  s.kept_bytes = static_cast<std::size_t>(kept_mb * 1048576.0);
  const lanczos::Block ground_blocks[] = {{&h_zero, 1, false}};
  const Clock::time_point t_all = Clock::now();
  const double reference = lanczos::solve_spectrum(ground_blocks, s).lowest;
  // An absolute energy in hartree: the J = 0 ground plus the requested height.
  const double limit = reference + limit_cm1 / kAutocm;
  rovib::FilteredSettings fs;
  fs.degree = degree;
  fs.gap = gap_cm1 / kAutocm;
  fs.solver = s;
  std::printf("%s solves of J = %d .. %d to %.0f cm-1, degree %d, %d thread(s), kept vectors %.0f MB%s\n",
              direct ? "direct" : "filtered", first, last, limit_cm1, degree, threads, kept_mb,
              one_at_a_time ? ", one block at a time" : "");
  std::printf("%4s %8s %8s %8s %8s %9s %10s %9s\n", "J", "levels", "steps", "applies", "seconds", "setup s", "kept MB",
              "bound");
  // Sums over the whole sweep; the counters inside the loop start again at zero for each J.
  long total_levels = 0, total_steps = 0, total_applies = 0;
  double total_seconds = 0.0;
  for (int J = first; J <= last; ++J) {
    // Started before the bases are built, so the seconds column includes the setup column.
    const Clock::time_point t0 = Clock::now();
    std::vector<std::unique_ptr<rovib::RotationalBasis>> bases;
    std::vector<std::unique_ptr<rovib::RotationalHamiltonian>> ops;
    // The first flag makes J + p even (blocks from k = 0), the second makes it odd (from k = 1).
    // For J = 3 these are p = 1 and p = 0.
    for (const int p : {J % 2, 1 - J % 2}) {
      // J = 0 with odd J + p would need k = 1 > J, so this J has one parity block only.
      if (J == 0 && p != 0) continue;
      bases.push_back(std::make_unique<rovib::RotationalBasis>(rovib::rotational_basis(water, rp, J, p)));
      // Each basis sits in its own allocation, so it keeps its address when the vector of pointers
      // grows after its operator was built.
      ops.push_back(std::make_unique<rovib::RotationalHamiltonian>(*bases.back()));
    }
    // One upper end is handed to the filter for all blocks, so it must be the largest of them.
    double top = 0.0;
    for (const auto& b : bases) top = std::max(top, rovib::rotational_spectrum_top(*b));
    const double setup = since(t0);
    int levels = 0, steps = 0, applies = 0;
    double kept = 0.0, bound = 0.0;
    // Adds to the counters above by reference, so the totals come out the same way whether it is
    // called once with both blocks or once per block.
    auto run = [&](std::span<const lanczos::Block> blocks) {
      if (direct) {
        lanczos::Settings d = s;
        // A height above the ground, without the reference added: the J = 0 block goes into the
        // same solve. The filtered solver below gets the absolute limit instead.
        d.limit = limit_cm1 / kAutocm;
        d.bound_max = 1e-3 / kAutocm;
        d.merge_tol = 1e-4 / kAutocm;
        d.margin = 500.0 / kAutocm;
        std::vector<lanczos::Block> with_ground = {{&h_zero, 1, true}};
        with_ground.insert(with_ground.end(), blocks.begin(), blocks.end());
        const lanczos::Spectrum sp = lanczos::solve_spectrum(with_ground, d);
        levels += static_cast<int>(sp.levels.size());
        // Run 0 belongs to the J = 0 block put in front, so run b describes blocks[b - 1].
        // Starting at 1 keeps the ground's steps and applications out of the J line.
        for (std::size_t b = 1; b < sp.runs.size(); ++b) {
          steps += sp.runs[b].steps;
          applies += sp.runs[b].matvecs;
          // Size of the vectors held, in MB: never more than the steps taken, each with dim()
          // doubles. For example 200 vectors of 100000 elements take 200 * 100000 * 8 / 1048576 =
          // 152.6 MB.
          kept += static_cast<double>(std::min(sp.runs[b].kept, sp.runs[b].steps)) * blocks[b - 1].op->dim() * 8.0 /
                  1048576.0;
        }
        for (const lanczos::Level& l : sp.levels) bound = std::max(bound, l.bound);
        return;
      }
      const rovib::FilteredSpectrum f = rovib::solve_filtered(blocks, reference, limit, top, fs);
      levels += static_cast<int>(f.levels.size());
      for (const lanczos::BlockRun& r : f.runs) {
        steps += r.steps;
        // One step on the filter applies the block Hamiltonian degree times, so 100 filter
        // products at degree 8 count as 800. This makes the column comparable with the direct one.
        applies += r.matvecs * degree;
      }
      for (const lanczos::Level& l : f.levels) bound = std::max(bound, l.bound);
      for (std::size_t b = 0; b < blocks.size(); ++b)
        kept += static_cast<double>(std::min(f.runs[b].kept, f.runs[b].steps)) * blocks[b].op->dim() * 8.0 / 1048576.0;
    };
    if (one_at_a_time) {
      for (std::size_t b = 0; b < ops.size(); ++b) {
        // The second field is 1 for the J = 0 block and b + 2 here. A block therefore gets the
        // same number alone as it does beside its partner.
        const lanczos::Block one[] = {{ops[b].get(), b + 2, false}};
        run(one);
      }
    } else {
      std::vector<lanczos::Block> blocks;
      for (std::size_t b = 0; b < ops.size(); ++b) blocks.push_back({ops[b].get(), b + 2, false});
      run(blocks);
    }
    const double seconds = since(t0);
    std::printf("%4d %8d %8d %8d %8.2f %9.3f %10.0f %9.1e\n", J, levels, steps, applies, seconds, setup, kept,
                bound * kAutocm);
    // Shows each finished J at once, even when the output goes to a pipe or a file, where it would
    // otherwise wait in the buffer.
    std::fflush(stdout);
    total_levels += levels;
    total_steps += steps;
    total_applies += applies;
    total_seconds += seconds;
  }
  // The sum of seconds covers the J lines only; the wall time also holds the J = 0 ground solve.
  std::printf("all %8ld %8ld %8ld %8.2f (wall %.2f s with the J = 0 ground)\n", total_levels, total_steps,
              total_applies, total_seconds, since(t_all));
  return 0;
}

}  // namespace

// Reads the options, then either hands over to sweep or treats a single J. For one J, the bases,
// the operators and the J = 0 reference energy are made once and shared by the chosen solvers. The
// direct solve runs first because the later ones are compared with its levels.
int main(int argc, char** argv) {
  int J = 3, threads = 1, jj_of = -1, degree = 8, only_parity = 0;
  double limit_cm1 = 10000.0, gap_cm1 = 1000.0, merge_cm1 = 1e-6, bound_cm1 = 1e-3;
  std::vector<double> cuts = {4000.0, 8000.0, 12000.0};
  std::string methods = "direct,filtered,contracted";
  bool print_levels = false;
  double kept_mb = 1024.0;
  int sweep_first = -1, sweep_last = -1;
  bool one_at_a_time = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Consumes the next argument by advancing the loop index. At the end of the line it gives an
    // empty text, which atoi and atof turn into 0.
    auto value = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    // Also accepted: --merge and --bound, which reach only the filtered solve of a single J,
    // --kept-mb for the memory of kept vectors, and --sweep A-B with --one-at-a-time.
    if (a == "--J") J = std::atoi(value().c_str());
    else if (a == "--limit") limit_cm1 = std::atof(value().c_str());
    else if (a == "--cut") cuts = numbers(value());
    else if (a == "--threads") threads = std::atoi(value().c_str());
    else if (a == "--methods") methods = value();
    else if (a == "--degree") degree = std::atoi(value().c_str());
    else if (a == "--gap") gap_cm1 = std::atof(value().c_str());
    else if (a == "--jj-of") jj_of = std::atoi(value().c_str());
    else if (a == "--parity") only_parity = value() == "-" ? -1 : 1;
    else if (a == "--levels") print_levels = true;
    else if (a == "--merge") merge_cm1 = std::atof(value().c_str());
    else if (a == "--bound") bound_cm1 = std::atof(value().c_str());
    else if (a == "--kept-mb") kept_mb = std::atof(value().c_str());
    else if (a == "--sweep") {
      // 5-9 sweeps J = 5 .. 9. Without a dash, substr takes the whole text and the sweep covers
      // that one J.
      const std::string range = value();
      const std::size_t dash = range.find('-');
      sweep_first = std::atoi(range.substr(0, dash).c_str());
      sweep_last = dash == std::string::npos ? sweep_first : std::atoi(range.substr(dash + 1).c_str());
    } else if (a == "--one-at-a-time") one_at_a_time = true;
    else {
      std::fprintf(stderr, "rovib_contracted_bench: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (threads <= 0) threads = parallel::available_cores();
  // A first J of 0 or more selects the sweep. It runs one solver only: direct when --methods is
  // exactly that word, filtered for anything else.
  if (sweep_first >= 0)
    return sweep(sweep_first, sweep_last, limit_cm1, threads, degree, gap_cm1, kept_mb, one_at_a_time,
                 methods == "direct");
  // Searches for the names as substrings, so their order and the separator in the list do not
  // matter.
  const bool run_direct = methods.find("direct") != std::string::npos;
  const bool run_filtered = methods.find("filtered") != std::string::npos;
  const bool run_contracted = methods.find("contracted") != std::string::npos;
  complete_bdata();
  const rovib::Masses water = rovib::Masses::water();
  const rovib::RotationalParameters rp;
  // The parity flag p of the block k = 0 .. J (J + p even) and of k = 1 .. J.
  const int p_all = J % 2, p_odd = 1 - J % 2;
  const rovib::RotationalBasis zero = rovib::rotational_basis(water, rp, 0, 0);
  std::vector<std::unique_ptr<rovib::RotationalBasis>> bases;
  for (const int p : {p_all, p_odd}) {
    if (J == 0 && p != 0) continue;
    auto b = std::make_unique<rovib::RotationalBasis>(rovib::rotational_basis(water, rp, J, p));
    // parity() is +1 or -1, the same values --parity stores; 0 keeps both blocks.
    if (only_parity == 0 || only_parity == b->parity()) bases.push_back(std::move(b));
  }
  rovib::RotationalHamiltonian h_zero(zero);
  std::vector<std::unique_ptr<rovib::RotationalHamiltonian>> ops;
  for (const auto& b : bases) ops.push_back(std::make_unique<rovib::RotationalHamiltonian>(*b));

  lanczos::Settings s;
  s.threads = threads;
  s.page_ahead = threads >= 2;
  // The first solve is only after the lowest J = 0 energy; the direct solve sets its own limit
  // further down.
  s.limit = 0.0;
  s.rule_scale = kAutocm;
  s.bound_max = 1e-3 / kAutocm;
  s.merge_tol = 1e-4 / kAutocm;
  s.margin = 500.0 / kAutocm;
  s.kept_bytes = static_cast<std::size_t>(kept_mb * 1048576.0);
  Clock::time_point t0 = Clock::now();
  const lanczos::Block ground_blocks[] = {{&h_zero, 1, false}};
  const double reference = lanczos::solve_spectrum(ground_blocks, s).lowest;
  const double limit = reference + limit_cm1 / kAutocm;
  std::printf("J = %d, %zu block(s), limit %.1f cm-1 above the J = 0 ground %.6f cm-1 (%.3f s), %d thread(s)\n", J,
              bases.size(), limit_cm1, reference * kAutocm, since(t0), threads);

  // One list per parity block, in the order of bases. The lists stay empty when the direct solver
  // is not chosen.
  std::vector<std::vector<lanczos::Level>> direct(bases.size());
  if (run_direct) {
    s.limit = limit_cm1 / kAutocm;
    // The J = 0 block goes first, which shifts parity block b to position b + 1 in the levels and
    // runs that come back.
    std::vector<lanczos::Block> blocks = {{&h_zero, 1, true}};
    for (std::size_t b = 0; b < ops.size(); ++b) blocks.push_back({ops[b].get(), b + 2, false});
    t0 = Clock::now();
    const lanczos::Spectrum d = lanczos::solve_spectrum(blocks, s);
    const double seconds = since(t0);
    // Undoes that shift: a level of block 1 belongs to bases[0].
    for (const lanczos::Level& l : d.levels) direct[static_cast<std::size_t>(l.block - 1)].push_back(l);
    std::printf("direct: %.3f s\n", seconds);
    for (std::size_t b = 0; b < bases.size(); ++b) {
      const lanczos::BlockRun& r = d.runs[b + 1];
      std::printf("  parity %+d: %d steps, %d applies, Ritz vectors %.3f s, checks %.3f s; ", bases[b]->parity(),
                  r.steps, r.matvecs, r.vector_seconds, r.check_seconds);
      // The direct levels are the reference themselves, so only their count and largest bound are
      // printed.
      print_compared(compare(direct[b], nullptr), false);
    }
  }

  if (run_filtered) {
    rovib::FilteredSettings fs;
    fs.degree = degree;
    fs.gap = gap_cm1 / kAutocm;
    fs.merge_tol = merge_cm1 / kAutocm;
    fs.bound_max = bound_cm1 / kAutocm;
    fs.solver = s;
    // The filter is shared by the blocks, so it needs an upper end that holds for each of them.
    double top = 0.0;
    std::vector<lanczos::Block> blocks;
    for (std::size_t b = 0; b < ops.size(); ++b) {
      top = std::max(top, rovib::rotational_spectrum_top(*bases[b]));
      blocks.push_back({ops[b].get(), b + 2, false});
    }
    t0 = Clock::now();
    const rovib::FilteredSpectrum f = rovib::solve_filtered(blocks, reference, limit, top, fs);
    const double seconds = since(t0);
    std::printf("filtered (degree %d, gap %.0f cm-1, spectrum below %.3f hartree): %.3f s, of it bounds %.3f s\n",
                degree, gap_cm1, top, seconds, f.bound_seconds);
    std::vector<std::vector<lanczos::Level>> mine(bases.size());
    // No J = 0 block is in this solve, so the block number indexes bases directly, unlike in the
    // direct solve.
    for (const lanczos::Level& l : f.levels) mine[static_cast<std::size_t>(l.block)].push_back(l);
    for (std::size_t b = 0; b < bases.size(); ++b) {
      const lanczos::BlockRun& r = f.runs[b];
      std::printf("  parity %+d: %d steps, %d applies, Ritz vectors %.3f s, checks %.3f s; ", bases[b]->parity(),
                  r.steps, r.matvecs * degree, r.vector_seconds, r.check_seconds);
      // Without a direct solve a null pointer goes in, and the difference is left out of the line.
      print_compared(compare(mine[b], run_direct ? &direct[b] : nullptr), run_direct);
      // Level energies are absolute; taking off the reference prints them as heights above the J =
      // 0 ground.
      if (print_levels)
        for (std::size_t l = 0; l < mine[b].size(); ++l)
          std::printf("    %4zu %14.6f %9.2e\n", l, (mine[b][l].energy - reference) * kAutocm,
                      mine[b][l].bound * kAutocm);
    }
  }

  if (run_contracted) {
    parallel::ThreadTeam team(threads);
    // The basis from k = 0 was pushed first, so it is the front one unless --parity kept only the
    // other.
    const rovib::RotationalBasis& full = *bases.front();  // step 1 on the basis holding the most k
    std::vector<int> ks;
    for (int k = full.kmin(); k <= J; ++k) ks.push_back(k);
    // One J(J + 1) value per k, all equal: 56 for J = 7, or 30 for every k with --jj-of 5. The 1.0
    // makes the product a double.
    const std::vector<double> jj(ks.size(), jj_of >= 0 ? jj_of * (jj_of + 1.0) : J * (J + 1.0));
    for (const double cut : cuts) {
      // With a limit of 10000 and a cut of 4000 cm-1, step 1 keeps states up to 14000 cm-1 above
      // the ground. Step 1 is repeated for each cut.
      const double top = limit + cut / kAutocm;
      std::vector<lanczos::BlockRun> runs;
      t0 = Clock::now();
      const std::vector<rovib::ProjectionStates> states =
          rovib::solve_projections(full, ks, jj, reference, top, s, &runs);
      const double step1 = since(t0);
      int steps = 0, functions = 0;
      for (const lanczos::BlockRun& r : runs) steps += r.steps;
      for (const rovib::ProjectionStates& st : states) functions += st.count();
      std::printf("contracted, cut %.0f cm-1: step 1 %.3f s, %d states, %d Lanczos steps\n", cut, step1, functions,
                  steps);
      // Both parities reuse the states of this cut, so step 1 is paid once and its time is not
      // part of the seconds printed per parity.
      for (std::size_t b = 0; b < bases.size(); ++b) {
        const rovib::RotationalBasis& basis = *bases[b];
        // states[0] belongs to full.kmin(). With full starting at k = 0, the basis from k = 1
        // skips one entry and the other skips none. The span only views states, which outlives
        // this loop.
        const auto mine = std::span<const rovib::ProjectionStates>(states).subspan(
            static_cast<std::size_t>(basis.kmin() - full.kmin()));
        t0 = Clock::now();
        const rovib::ContractedLevels c = rovib::contracted_levels(basis, mine, limit, top, static_cast<int>(b), team);
        std::printf("  parity %+d: N %d, %.3f s (matrix %.3f, eigen %.3f, vectors %.3f, bounds %.3f); ", basis.parity(),
                    c.states, since(t0), c.seconds_matrix, c.seconds_eigen, c.seconds_vectors, c.seconds_bounds);
        // Compared with the direct levels of the same parity, so the lines for successive cuts
        // show how the error changes as more states are kept.
        print_compared(compare(c.levels, run_direct ? &direct[b] : nullptr), run_direct);
      }
    }
  }
  return 0;
}
