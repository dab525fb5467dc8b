#pragma once
// The levels of a list of blocks up to an absolute limit by the Lanczos
// solver (lanczos/solver.h) on a Chebyshev filter of each block's
// Hamiltonian (chebyshev_filter.h), then each level's energy and bound from
// the Hamiltonian itself.
//
// The filter. Degree d, damped interval [a, b] with a = limit + gap and b an
// upper bound of every block's spectrum (rotational_spectrum_top for a
// rotational block), the same q for every block. The solver sees the values
// of q: its block 0 is a limit-only 1 x 1 operator of value q(reference), its
// limit q(limit) (q is monotonic below a: the levels it reports are those of
// the blocks below the limit). Its tolerances are those of the settings
// carried over to q:
//   bound_max q'(a): a component of a Ritz vector on an eigenvalue of H below
//     a moves q by at least q'(a) times what it moves H, so a Ritz pair of
//     q(H) with that residual has a residual under H of about bound_max or
//     less where the components on the damped eigenvalues (above a, which
//     the recursion on q(H) suppresses) are small: the bound reported is the
//     one computed under H, whatever it is;
//   merge_tol q'(a): levels of H that far apart are that far apart in q;
//   the margin: q(min(limit + margin, a)) - q(limit).
// Its other settings (steps, checks, threads, kept vectors) are used as given.
//
// The levels. For each level's normalised vector y: E = y^T H y and the
// bound ||H y - E y|| (each sum in the fixed partition of
// parallel/fixed_sum.h; one application of H per level, on a team of the
// settings' threads), so that energies and bounds are those of H with the
// meaning of the direct method's (an eigenvalue of H lies within the bound
// of E); the levels in ascending E (the lower block first on a tie). The
// same bits for any thread count.
//
// Polish. A Ritz vector of q(H) can keep a small component on eigenvalues
// of H in the damped interval (q(H) hardly tells them apart from the levels
// near the limit), which the residual under H magnifies by up to b - E while
// E moves by its square only. A level whose bound exceeds bound_max goes
// through the filter of degree polish_degree on the same interval (which
// damps [a, b] by about cosh(m acosh(1 + 2 (a - E) / (b - a))) against E),
// then is made orthogonal to every other level of its block (two passes of
// Gram-Schmidt in the order of the levels: the filter enlarges every lower
// eigenvector, and every eigenvalue below the limit is a level) and
// normalised; the new E and bound are kept when the bound is smaller, at
// most polish_rounds times. The levels of a block are polished one after the
// other in ascending order, each against the others as they stand.
//
// Cost: d applications of H per Lanczos step (about as many as the plain
// recursion on H needs, the steps fewer by a factor of about d), the solver's
// Ritz vectors and checks for those fewer steps, one application per level.
#include <functional>
#include <span>
#include <vector>

#include "lanczos/solver.h"
#include "rovib/rotational_basis.h"

namespace wexla::rovib {

// Energies in the unit of the operators (hartree for the rotational blocks;
// the defaults are about 1000 cm-1, 1e-3 cm-1, 1e-6 cm-1 and 500 cm-1).
struct FilteredSettings {
  int degree = 8;
  double gap = 4.5e-3;       // the damped interval starts this far above the limit
  double bound_max = 5e-9;   // the residual under H aimed at
  double merge_tol = 5e-12;  // levels of H closer than this (plus their bounds) are one level
  double margin = 2.3e-3;    // Ritz values examined above the limit
  int polish_degree = 40;    // of the polishing filter (0: none)
  int polish_rounds = 2;
  // Steps, checks, threads, kept vectors, page_ahead; limit, bound_max,
  // merge_tol, margin, rule_scale (1) and vectors are set from the above.
  lanczos::Settings solver;
};

struct FilteredSpectrum {
  std::vector<lanczos::Level> levels;   // ascending energy; energy and bound of H, copies as the solver merged them
  std::vector<lanczos::BlockRun> runs;  // one per block of the list; a step is d applications of H
  double limit = 0;                     // hartree
  double bound_seconds = 0;             // of the energies and bounds under H, polish included
  int polished = 0;                     // polishing rounds kept
  bool converged() const {
    for (const lanczos::BlockRun& r : runs)
      if (!r.converged) return false;
    return true;
  }
};

// The blocks of `blocks` (their operators the Hamiltonians; op, seed and
// limit_only as lanczos::Block; the index of a level's block is its place
// in the list) below `limit`, `top` an upper bound of every block's spectrum,
// `reference` <= limit < top - gap. A limit-only block takes part in the
// solve and reports nothing. `progress` (if set) is the solver's, with the
// blocks' places in `blocks`.
FilteredSpectrum solve_filtered(std::span<const lanczos::Block> blocks, double reference, double limit, double top,
                                const FilteredSettings& settings,
                                const std::function<void(const lanczos::Progress&)>& progress = {});

// An upper bound of the spectrum of the rotational Hamiltonian of `basis`
// (rotational_hamiltonian.h): the largest row sum of the diagonal element and
// the magnitudes of the others (Gershgorin), raised by 1e-9 of itself to
// cover its rounding. Cost: about (nr1 + nr2 + 3 n) flops per grid point.
double rotational_spectrum_top(const RotationalBasis& basis);

}  // namespace wexla::rovib
