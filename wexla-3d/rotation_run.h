#pragma once
// The rotational run of wexla-3d (--J LIST): the rovibrational levels of every
// (J, parity) block of the list with their labels.
//
// Blocks. For each J both parity blocks (rovib/rotational_basis.h): angheg's
// parity flag p = 0 gives the block of parity + (k = 0..J for even J, 1..J for
// odd J), p = 1 the block of parity - (the other k); J = 0 has the + block
// alone. Each block on the full R1 x R2 grid of the options with --nx angular
// points per projection k: the molecule's masses (--isotopologue, --masses),
// its potential-optimized grid per distance (R1 with --nr points and m1, R2
// with the options' nr2 and m3; one grid for both with equal end masses),
// built once.
//
// Solve. One lanczos::solve_spectrum over all blocks side by side, block 0
// the (J = 0, +) block: it holds the J = 0 ground level and fixes the limit
// (levels up to --limit above it are reported from every block); without J = 0
// in the list it runs for the limit only and lists nothing. The others follow
// in J ascending, + before -. Block b starts from the seed b + 1. The same
// bits for any thread count (the solver's and the operator's promise).
//
// Labels. Per listed block assign_rotational_labels (assignment/rotation.h)
// with the J = 0 stretch states of the full radial grid, computed once, the
// J = 0 ground level as reference; then the exchange character, spin and
// C2v(M) symmetry, and the nuclear spin weight of the molecule's exchange
// character (rovib/isotopologues.h: H2O even 1, odd 3; D2O even 6, odd 3;
// ortho the larger). A molecule without exchange symmetry (HDO) takes its
// stretch states from assignment/asymmetric.h on the J = 0 block, its
// symmetry from the parity alone (Cs(M): A' for +, A'' for -), no ortho or
// para, and one weight for every level (HDO 6). The blocks' labels are made side by side on up to
// `threads` threads, each block's on one thread: the same bits for any count.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assignment/rotation.h"
#include "lanczos/solver.h"
#include "wexla-3d/options.h"

namespace wexla::app3d {

// One (J, parity) block in the solver's order.
struct RotationalBlockKey {
  int j = 0;
  int parity = 1;      // +1 or -1
  bool listed = true;  // false: the (J = 0, +) reference, run for the limit only
};

// The blocks of a run of `js` (ascending), in the solver's order: (0, +)
// first, then each J of the list ascending, + before -.
std::vector<RotationalBlockKey> rotational_blocks(std::span<const int> js);

// "J = 3, parity -".
std::string block_text(int j, int parity);

struct RotationalLevel {
  int j = 0;
  int parity = 1;
  double energy = 0;  // hartree
  double bound = 0;   // residual bound, hartree
  int copies = 0;     // Lanczos copies merged
  assignment::RotationalLabel label;
  int exchange = 1;        // character under the exchange of the end atoms; 0 without exchange symmetry
  const char* symmetry{};  // "A1", "A2", "B1", "B2"; "A'", "A''" without exchange symmetry
  const char* spin = "";   // "ortho" or "para"; "" without exchange symmetry or with unknown weights
  int weight = 0;          // nuclear spin weight; 0 when not known (a molecule given by its masses)
  bool ortho() const { return std::string_view(spin) == "ortho"; }
};

struct RotationalBlockRun {
  RotationalBlockKey key;
  int dim = 0;
  int steps = 0;
  int matvecs = 0;
  bool converged = false;
  int unexplained = 0;  // at the last check: values below the limit no level explains
  int levels = 0;       // reported
};

struct RotationalRun {
  std::vector<RotationalLevel> levels;   // ascending energy (the earlier block first on a tie), listed blocks
  std::vector<RotationalBlockRun> runs;  // in the solver's order
  double ground = 0;                     // the J = 0 ground level, hartree
  double limit = 0;                      // ground + limit, hartree
};

// The run of `options` (rotation_j not empty) with the solver's `settings`
// (threads, page_ahead and vectors set here) on `threads` threads. `labelling`
// is called when the labels start. A thread count the system cannot start
// ends the run through Fatal (status 2). Needs complete_bdata() to have run.
RotationalRun solve_rotational(const Options& options, lanczos::Settings settings, int threads,
                               const std::function<void(const lanczos::Progress&)>& progress = {},
                               const std::function<void()>& labelling = {});

}  // namespace wexla::app3d
