#pragma once
// --save-states DIR: the grid and the eigenvectors of the reported levels for
// a user's own analysis, as NumPy .npy files (output/npy.h) with an index.
//
// Files in DIR (existing files of these names are replaced, others left):
//   index.json            the run (program, version, grid, limit), the layout
//                         below in words, the blocks and their files, and one
//                         entry per level: number, energies, symmetry, label
//                         (v1 v2 v3, uncertain and why, the label's weight),
//                         its file and its row there
//   radial_points.npy     (nr,) the radial points r_i, bohr, the same for R1 and R2
//   radial_weights.npy    (nr,) their quadrature weights, bohr
//   angular_points.npy    (nx,) x_k = cos of the Radau angle, ascending
//   angular_weights.npy   (nx,) their Gauss-Legendre weights (summing to 2)
//   A1_pairs.npy          (pairs, 2) '<i8': the radial index pair (i, j) of
//   B2_pairs.npy          each block function, 0-based, i >= j (A1), i > j (B2)
//   A1_vectors.npy        (levels, pairs, nx): element [n, p, k] is the
//   B2_vectors.npy        coefficient of the block's n-th level on |i i k>
//                         (i = j) or (|i j k> +- |j i k>)/sqrt(2) (i > j; + A1,
//                         - B2), (i, j) row p of the pairs; each row of
//                         levels normalised
// On the full grid a level's coefficient c(i, j, k) is v[n, p, k] for i = j,
// v[n, p, k]/sqrt(2) at (i, j, k) and +-v[n, p, k]/sqrt(2) at (j, i, k):
// c^2 is the probability of the point, expectation values and matrix
// elements are sums over the points, and the wavefunction's value there is
// c/sqrt(w_i w_j w_k).
#include <span>
#include <string>

#include "lanczos/solver.h"
#include "problem/table.h"
#include "rovib/basis.h"

namespace wexla::app3d {

// Before the run: creates DIR (and its parents) if missing and checks that a
// file can be created in it, so that a folder that cannot be written ends the
// run before any work (io_error naming the folder or the file).
void prepare_states_folder(const std::string& dir);

// Writes the files above. `levels` are the solver's levels in the order of
// `table.rows` (block 0 is A1), each with its vector; `basis` the half grids
// of the problem.
void save_states(const std::string& dir, const rovib::Basis& basis, const problem::Table& table,
                 std::span<const lanczos::Level> levels);

}  // namespace wexla::app3d
