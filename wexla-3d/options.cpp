#include "wexla-3d/options.h"

#include <cstdio>
#include <string>

#include "common/excerpt.h"
#include "common/option_reader.h"
#include "output/format_string.h"

namespace wexla::app3d {

using output::format;

namespace {

// Threads beyond any machine this runs on; a larger count is a typing error.
constexpr int kMaxThreads = 1024;
// Lanczos steps per block; a larger cap is a typing error.
constexpr int kMaxStepsCap = 1000000;

int int_in(const OptionReader& r, std::string_view text, int lo, int hi, const char* what) {
  const int v = r.integer(text);
  if (v < lo || v > hi) {
    command_line_error(std::string(r.name()) + ": " + excerpt(text) + ", expected " + what + " from " +
                       std::to_string(lo) + " to " + std::to_string(hi));
  }
  return v;
}

std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Relations between options, checked once every option is read.
void check_grid(const rovib::BasisParameters& b) {
  if (b.nr_primitive < b.nr) {
    command_line_error("--nr-primitive " + std::to_string(b.nr_primitive) + " is below --nr " + std::to_string(b.nr) +
                       ": the optimized points are contracted from at least as many sine points");
  }
  if (b.r_min < 0) command_line_error("--r-min " + number_text(b.r_min) + ": a Radau distance is at least 0 bohr");
  if (!(b.r_max > b.r_min)) {
    command_line_error("the radial range --r-min " + number_text(b.r_min) + " to --r-max " + number_text(b.r_max) +
                       " bohr is empty: expected r-max above r-min");
  }
}

}  // namespace

std::string wavefunction_file_name(int level) { return "wavefunction-" + std::to_string(level) + ".svg"; }

Options parse_options(std::span<const std::string_view> args) {
  Options o;
  OptionReader r(args);
  StandardOptionReader standard(o);
  while (r.next()) {
    if (standard.take(r)) continue;
    const std::string_view arg = r.name();
    if (arg == "--nr") {
      o.basis.nr = int_in(r, r.value(), 2, rovib::kMaxRadial, "a radial grid size");
    } else if (arg == "--nr-primitive") {
      o.basis.nr_primitive = int_in(r, r.value(), 2, rovib::kMaxRadialPrimitive, "a primitive grid size");
    } else if (arg == "--r-min") {
      o.basis.r_min = r.real(r.value());
    } else if (arg == "--r-max") {
      o.basis.r_max = r.real(r.value());
    } else if (arg == "--nx") {
      o.basis.nx = int_in(r, r.value(), 2, rovib::kMaxAngular, "an angular grid size");
    } else if (arg == "--ceiling") {
      const std::string_view text = r.value();
      o.basis.ceiling = r.real(text);
      if (!(o.basis.ceiling > 0)) {
        command_line_error("--ceiling: " + excerpt(text) + ", expected a cap above 0 hartree");
      }
    } else if (arg == "--limit") {
      const std::string_view text = r.value();
      o.limit_cm1 = r.real(text);
      if (o.limit_cm1 < 0) command_line_error("--limit: " + excerpt(text) + ", expected an energy of at least 0 cm-1");
    } else if (arg == "--max-steps") {
      o.max_steps = int_in(r, r.value(), 1, kMaxStepsCap, "a number of Lanczos steps");
    } else if (arg == "--bound-max") {
      const std::string_view text = r.value();
      o.bound_max_cm1 = r.real(text);
      if (!(*o.bound_max_cm1 > 0)) {
        command_line_error("--bound-max: " + excerpt(text) + ", expected a bound above 0 cm-1");
      }
    } else if (arg == "--threads") {
      o.threads = int_in(r, r.value(), 1, kMaxThreads, "a thread count");
    } else if (arg == "--svg-spectrum") {
      o.svg_spectrum = r.path();
    } else if (arg == "--svg-wavefunction") {
      const int n = int_in(r, r.value(OptionReader::Times::repeatable), 1, 1000000, "a level number");
      bool seen = false;
      for (const int m : o.svg_wavefunctions) seen = seen || m == n;
      if (!seen) o.svg_wavefunctions.push_back(n);
    } else {
      r.reject();
    }
  }
  standard.finish();
  check_grid(o.basis);
  if (!o.svg_spectrum.empty()) {
    for (const int n : o.svg_wavefunctions) {
      if (o.svg_spectrum == wavefunction_file_name(n)) {
        command_line_error("--svg-spectrum " + excerpt(o.svg_spectrum) + " is also the file of --svg-wavefunction " +
                           std::to_string(n));
      }
    }
  }
  return o;
}

std::string help_text() {
  const rovib::BasisParameters d;
  const std::string grid = format(
      "Grid (the defaults converge every level up to 12000 cm-1 above the lowest\n"
      "to 0.01 cm-1; see the README's convergence table):\n"
      "  --nr N               optimized radial points, the same for R1 and R2,\n"
      "                       2..%d (default %d)\n"
      "  --nr-primitive N     sine points they are contracted from, nr..%d\n"
      "                       (default %d)\n"
      "  --r-min R, --r-max R the radial range of the sine grid, bohr,\n"
      "                       0 <= r-min < r-max <= 6 (default %g to %g). The\n"
      "                       surface is meant for distances up to 6 bohr (a\n"
      "                       stretched bond is at its dissociation plateau\n"
      "                       there; beyond 8 bohr the fit falls again, which no\n"
      "                       molecule does). The range must hold the ground\n"
      "                       level: reach 0.2 bohr beyond its classical turning\n"
      "                       points along one O-H stretch (1.539 and 2.100\n"
      "                       bohr), so r-min <= 1.33 and r-max >= 2.30\n"
      "  --nx N               angular points (Gauss-Legendre in x = cos of the\n"
      "                       Radau angle), 2..%d (default %d)\n"
      "  --ceiling E          cap of the potential, hartree (default %g); the\n"
      "                       lowest level (4634.8 cm-1 above the minimum) plus\n"
      "                       --limit must lie below it\n",
      rovib::kMaxRadial, d.nr, rovib::kMaxRadialPrimitive, d.nr_primitive, d.r_min, d.r_max, rovib::kMaxAngular, d.nx,
      d.ceiling);
  return std::string(R"(Usage: wexla-3d [options]

Computes the J = 0 vibrational levels of water, bend included, on the
built-in surface: a discrete variable representation on the product grid
R1 x R2 x x (Radau distances of the two hydrogens and the cosine of the angle
between them), the same potential-optimized radial grid for both distances,
Gauss-Legendre points in x. The exchange of the hydrogens splits the problem
into a symmetric (A1) and an antisymmetric (B2) block, each solved by the
Lanczos recursion. Prints every level up to --limit above the lowest with its
symmetry, its normal-mode label v1 v2 v3 (symmetric stretch, bend,
antisymmetric stretch), its residual bound and its Lanczos copies.

Options take their value as the next argument or after '=' (--nx 40, --nx=40).

)") + grid +
         R"(
Run:
  --limit CM1          report levels up to this energy above the lowest, cm-1,
                       >= 0 (default 12000)
  --max-steps N        cap on the Lanczos steps of each block (default: the
                       solver's, 20000); a block that reaches it before its
                       levels are complete is named on the error stream with
                       how many levels may be missing, and the run ends with
                       exit status 3 after its output
  --bound-max CM1      residual bound below which a level counts as converged,
                       cm-1, > 0 (default: the solver's)
  --threads N          threads of the run, >= 1; the numbers are the same to
                       the last bit for any N. N >= 2: the A1 and B2 blocks run
                       at the same time, A1 on N - N/2 threads, B2 on N/2.
                       Default: 2 per whole 2e7 flops of the larger block's
                       Hamiltonian action (about 2 nr^3 nx + nr^2 nx^2), at
                       least 2 (the blocks at the same time, one thread
                       each), at most one per core; below that size threads
                       inside one action cost more than they save

Output (the table on standard output unless --csv or --json):
  --csv                CSV, the header
                       number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,
                       bound_cm1,copies,uncertain
  --json               the same fields as JSON, with the grid, the runs, the
                       weights on the grid's edges, the memory estimate and
                       the warnings
  --svg-spectrum FILE  stick spectrum: A1 up, B2 down, each stick labelled
                       v1 v2 v3
  --svg-wavefunction N |psi|^2 of level N on (R1, R2) at the grid angle nearest
                       equilibrium and on the symmetric stretch R1 = R2 against
                       the angle (beside it for B2 levels, which vanish there),
                       written to "wavefunction-N.svg"; may repeat. A level
                       beyond those found is refused (exit status 2) after
                       the table and the other pictures
  --help               this text
  --version            the program's version

How the table is made:
  convergence  The recursion runs on each block until every level below the
           limit has converged: a Ritz value theta of the k x k Lanczos matrix
           with eigenvector z has the residual bound |beta(k) z(k)|, and a true
           eigenvalue of the grid Hamiltonian lies within it. Converged values
           below the limit are the levels; the recursion stops when a further
           check finds no new one (or at --max-steps).
  copies   The plain recursion finds a converged level more than once; copies
           within their bounds are merged into one level, and "copies" says
           how many there were.
  symmetry Exact: A1 levels come from the symmetric block, B2 levels from the
           antisymmetric one.
  labels   From the spread <(q - <q>)^2> of |psi|^2 over the grid along the
           symmetric stretch s = (R1 + R2)/sqrt(2), the antisymmetric stretch
           a = (R1 - R2)/sqrt(2) and the Radau angle theta = acos(x). For a
           near-harmonic mode the spread grows as (v + 1/2): its excess over
           the ground level's counts quanta.
           1. The stretch quanta N = v1 + v3 from the sum of the s and a
              spreads (which the mixing of the two O-H bonds leaves alone),
              calibrated as c1 N + c2 N^2 on the fundamentals 100, 001 and the
              two-quantum stretch levels. A B2 level has N >= 1.
           2. Where a block and N admit one stretch state (0v0, 1v0 in A1;
              0v1, 1v1 in B2) the levels in ascending energy are a bend
              progression: v2 = 0, 1, 2, ... (uncertain where the angle's
              spread does not grow along it)
           3. Otherwise v2 is the bend estimate (the angle's spread read on
              the pure bend progression 0v0) rounded; the levels of one block
              with the same N and v2 form a stretch polyad, and in ascending
              energy they take v3 = 0, 2, 4, ... (A1) or 1, 3, ... (B2),
              v1 = N - v3: the order of water's stretch levels
              (200 < 101 < 002). So v3 is odd exactly for B2 levels.
  uncertain  Marked "?" in the table ("yes" in CSV, true in JSON) when the
           estimate of N (or of v2 in step 3) lies more than 0.35 from its
           integer, and for every level of a stretch polyad that holds more
           levels than labels (two levels would share one), and for every
           level the grid does not hold (below). The label is then the rule's
           best guess; v1 v2 v3 are never changed to mark it.
  grid     After the run, on the error stream, naming the levels and what to
           enlarge, their labels uncertain: a lowest level more than 1 % from
           water's zero-point energy on this surface, 4634.8 cm-1 (every
           level); levels above the ceiling; levels above the energy at which
           a stretch along one distance reaches within 0.2 bohr of the range's
           ends; levels with more than 10 % of |psi|^2 on the first and last
           radial points of either distance, or more than 20 % on the first
           and last angular points.

Memory: before the work the run estimates what it may take at most (in the
JSON as memory_estimate_bytes, the same for any thread count): the kept
Lanczos vectors, up to 512 MB per block; twice the eigenvectors of the levels
expected below the limit (a harmonic count of water's levels, a little above
the true one) and their coefficients; six copies of the grid (nr^2 nx values
of 8 bytes) and 64 MB for the program. A run whose estimate, with 8 MB of
stack per thread, exceeds the machine's memory (MemTotal), or the
address-space limit (ulimit -v) when one is set and smaller, is refused
before the work.

Exit status: 0 a complete run; 2 a bad option or output, refused before any
work with one line naming the option (an unknown option, a malformed number,
a value given twice, a grid size below 2 or above its capacity, a radial
range or ceiling that cannot hold the molecule or a limit above the cap, a
run beyond the memory, two outputs that are one file or an output that is
the standard output, a picture file that cannot be opened), or a picture of
a level beyond those found, after the output; 3 a run that did not do all it
was asked: a block stopped at --max-steps, no level found, a grid that does
not hold the levels (above); its output is written and the error stream says
what is missing.
)";
}

}  // namespace wexla::app3d
