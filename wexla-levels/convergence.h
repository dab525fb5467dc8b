#pragma once
// The data of the Lanczos convergence diagram: for a set of step counts k, the
// eigenvalues of the leading matrix T_k below an energy limit.
//
// Computed by Sturm counts and multisection on each T_k (no diagonalisation): an
// eigenvalue cluster is resolved to `tol`, so copies of a converged level (equal
// to rounding) come out as one cluster of multiplicity > 1, and near-coincident
// distinct levels stay apart when they differ by more than tol. Single-threaded;
// the counts are vectorised across shifts (see sturm.h). For kl = 10000 and 120
// step counts about 0.4 s on one core (levels_bench, BM_ConvergenceDiagram).
#include <span>
#include <vector>

#include "tridiagonal/sturm.h"

namespace wexla {

struct ConvergenceSample {
  int k = 0;                                   // step count
  std::vector<SturmMatrix::Cluster> clusters;  // eigenvalues of T_k below the limit, hartree
};

// About `target` step counts from min(kl, 5) to kl, ascending and distinct: half
// of them spaced evenly in log k (dense at small k, where the low levels settle),
// half evenly in k (where the copies appear). kl >= 1.
std::vector<int> sample_step_counts(int kl, int target = 120);

// The work of convergence_diagram in units of one pivot of a Sturm count, before
// the bisection factor: the sum over ks of k times the number of eigenvalues of
// T_k below `limit`. One count per step count. A diagram of the full run below
// 30000 cm-1 costs about 1e8 and takes under a second; the work grows with the
// eigenvalues below the limit, without bound for a limit above the spectrum.
double diagram_work(const SturmMatrix& matrix, std::span<const int> ks, double limit);
// The most work wexla-levels accepts for its diagram: seconds even when every
// eigenvalue is a cluster of its own (about 4e-8 s per unit then).
inline constexpr double kMostDiagramWork = 5e8;

// The clusters of T_k below `limit` (hartree) for each k in `ks` (each within
// 1..matrix.order()), resolved to `tol` (hartree).
std::vector<ConvergenceSample> convergence_diagram(const SturmMatrix& matrix, std::span<const int> ks, double limit,
                                                   double tol);

}  // namespace wexla
