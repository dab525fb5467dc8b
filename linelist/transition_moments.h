#pragma once
// The reduced transition moments T between every state of one rotational
// block and every state of another (rotational_factors.h), from the states'
// vectors in the rotational basis and the vibrational dipole matrices
// (vibrational_dipole.h); the line strengths S = (2J+1)(2J'+1) T^2.
//
// Vectors: a state of block a = (J, kmin) is a vector of the rotational basis
// of that block (rovib/rotational_basis.h): index ((k - kmin) G + g) n + p,
// g = i nr2 + j the radial pair, p the angular point of block k, G = nr1 nr2.
// BlockStates holds a view of each of its states' vectors, each of the
// block's dimension dim = (J - kmin + 1) G n, wherever they are stored
// (consecutive_states makes the views of vectors stored one after another).
// The basis must be the one of the dipole's grid (VibrationalDipole::matches:
// its radial points, n and angular points). T is in the dipole's unit, debye.
//
// The sums, for state s of block a and state t of block b (c_t its vector):
//   for every row I = (k, g, p) of block a:
//     z = sum_q Z_k(g)(p, q) c_t(k, g, q)           if b has k
//     d = sum_q X_(k-1)(g)(p, q) c_t(k - 1, g, q)   if b has k - 1
//     u = sum_q X_k(g)(q, p) c_t(k + 1, g, q)       if b has k + 1
//     Y_t(I) = (A_k z + B_(k,k-1) d) + B_(k,k+1) u  (the terms b has, left to right; 0 with none)
//   T(s, t) = sum_I c_s(I) Y_t(I)
// each sum over its index ascending from 0.0, every term one product and one
// addition (no fused multiply-add): an order that depends on the sizes alone.
// T(s, t) is at T[s count_b + t] (count_a, count_b: the states of a and b). T is symmetric to rounding: computed with
// the blocks exchanged it is the transpose (as numbers, not bits).
//
// compute(): the fast action. Lanes of vectors are independent states t
// (panels of the widest vector, rovib/register_kernel.h's register blocks);
// the rows I run in chunks of whole (k, g) groups, each chunk in two team
// runs: the Y of the chunk (pieces: a range of panels of states on one
// group), then its terms added to T (pieces: a block of states s on a range
// of panels; a sum continued from the previous chunk is reloaded exactly),
// the ranges cut for some 32 pieces per thread. No sum is split between
// pieces, so the result is the same bits for any number of threads, equal bit
// for bit to compute_plain, the plain loops kept as the reference.
// Storage: the padded T and the Y of one chunk, and the pieces' work,
// allocated once per size in the object and reused (nothing allocated in the
// loops). One compute at a time per object; the team must not run other work.
//
// Cost (flops; dim_a = blocks_a G n, count_b rounded up to whole panels):
//   2 dim_a count_a count_b  (T)  +  2 n dim_a count_b x (terms per row, <= 3)  (Y)
// For two J = 20 blocks on the default grid (26 x 26 radial points, 30 angular;
// dim 4.3e5) with 300 states each: 7.7e10 + 2.3e10, in 1.4 to 1.5 s on one
// core and 0.25 to 0.35 s on 15 (AVX-512, a shared machine: linelist_bench),
// where the 2 GB of vectors are read about once; a generic x86-64 build (SSE2)
// takes 6.3 s and 0.6 s.
#include <cstddef>
#include <span>
#include <vector>

#include "linelist/rotational_factors.h"
#include "linelist/vibrational_dipole.h"
#include "parallel/thread_team.h"

namespace wexla::linelist {

struct BlockStates {
  BlockId block;
  std::span<const std::span<const double>> vectors;  // one per state, each dim values
  int count() const { return static_cast<int>(vectors.size()); }
};

// The views of the vectors of `dim` values stored one after another in
// `values` (values.size() / dim of them).
std::vector<std::span<const double>> consecutive_states(std::span<const double> values, std::size_t dim);

class TransitionMoments {
public:
  explicit TransitionMoments(const VibrationalDipole& dipole) : dipole_(dipole) {}

  // T: count_a count_b values. Both blocks within the dipole's kmax.
  void compute(const RotationalFactors& factors, const BlockStates& a, const BlockStates& b, std::span<double> T,
               parallel::ThreadTeam& team);
  void compute_plain(const RotationalFactors& factors, const BlockStates& a, const BlockStates& b,
                     std::span<double> T) const;

  std::size_t storage_bytes() const;

private:
  const VibrationalDipole& dipole_;
  std::vector<double> t_, y_, work_;
};

// S = (2 J_a + 1)(2 J_b + 1) T^2: the line strength of a transition moment T
// between states of blocks with J_a and J_b (debye^2 for T in debye).
inline double line_strength(double T, int J_a, int J_b) {
  return static_cast<double>((2 * J_a + 1) * (2 * J_b + 1)) * (T * T);
}

}  // namespace wexla::linelist
