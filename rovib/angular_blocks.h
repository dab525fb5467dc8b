#pragma once
// The angular part of the rotational basis for one total angular momentum J and
// one parity: the projection blocks k = kmin .. J of J on the body-fixed z axis
// (along R2), each with its own angular point basis, and the couplings of
// neighbouring blocks.
//
// kmin = 0 when J + p is even and 1 when it is odd (p the parity flag); the
// block's rotational functions are the Wang combinations of |J k> and |J -k>
// of one parity (|J 0> alone at k = 0, in the parity that has it), and the
// parity of every state of the block is (-1)^(J + kmin). Block k has n points
// x = cos of the angle between the Radau vectors: the Gauss points of the
// order-k functions Pbar_k^k .. Pbar_{k+n-1}^k, the same number n in every
// block but different points.
//
//   x(k)     n points, ascending
//   t(k)     n x n, column-major: the angular kinetic matrix of block k in its
//            point basis (eigenvalue l(l + 1) on Pbar_l^k)
//   up(k)    n x n, column-major, k = kmin .. J - 1: element (i, i') couples
//            point i of block k + 1 with point i' of block k: the matrix of
//            sqrt(J(J+1) - k(k+1)) sqrt(l(l+1) - k(k+1)) between the degree-l
//            parts, times sqrt 2 at k = 0 (where the Wang combinations meet |J 0>)
//   down(k)  n x n, column-major, k = kmin + 1 .. J: element (i, i') couples
//            point i of block k - 1 with point i' of block k, the same couplings
//            in the other direction: down(k + 1)(i', i) = up(k)(i, i') to rounding
//
// Builders: angular_blocks fills them for any J the angular degrees allow,
// 1 <= n <= max_block_points(J) (the highest degree J + n - 1 at most 300),
// from the order bases and J-free coupling sums of ProjectionBases
// (angular/projection_bases.h): either from one ProjectionBases built for the
// largest J of a run and shared by every block (the point bases of order k and
// the coupling sums do not depend on J; each block takes its couplings with
// one factor of J per element), or for one J alone. Both give the same bits,
// and for J <= kMaxJ the bits of angheg_blocks, which fills them from angheg
// (angular/angheg.h) within its capacity: 0 <= J <= kMaxJ,
// 1 <= n <= max_angular_points(J) (degrees up to 120). J = 0 needs p even.
// Debug builds assert the limits. Building a ProjectionBases and angheg_blocks
// call gsleg or angheg, which keep static work storage: one at a time;
// angular_blocks from a built ProjectionBases only reads it.
// Cost: J - kmin + 1 point bases (order n^3 each) and 2 (J - kmin) couplings
// (about n^3 each) for one J alone, n^2 per coupling from a shared
// ProjectionBases. With n = 30 on one core of the development machine
// (rovib_high_j_bench): one block of J = 7 alone in 0.5 ms, of J = 20 in
// 1.4 ms, of J = 50 in 3.5 ms; the order bases to k = 50 and from them every
// block of J = 0 .. 50 (101 blocks, 110 MB) in 14 ms. angheg_blocks adds
// 3 x 0.9 MB of temporary storage for angheg's arrays.
#include <cstddef>
#include <span>
#include <vector>

#include "angular/projection_bases.h"

namespace wexla::rovib {

inline constexpr int kMaxJ = 7;  // angheg_blocks: angheg's blocks k = 0 .. 7
// angheg's points per block for J: degrees up to 120 (J + n - 1 <= 120), at most 120.
constexpr int max_angular_points(int J) { return J < 1 ? 120 : 121 - J; }
// angular_blocks' points per block for J: degrees up to 300 (J + n - 1 <= 300), at most 300.
constexpr int max_block_points(int J) { return J < 1 ? kMaxAngularDegree : kMaxAngularDegree + 1 - J; }
// angular_blocks' largest J for n points per block.
constexpr int max_rotational_J(int n) { return kMaxAngularDegree + 1 - n; }

class AngularBlocks {
public:
  // Empty blocks for J and p with n points each, to be filled by a builder.
  AngularBlocks(int J, int p, int n);

  int J() const { return J_; }
  int kmin() const { return kmin_; }
  int n() const { return n_; }
  int blocks() const { return J_ - kmin_ + 1; }
  int parity() const { return (J_ + kmin_) % 2 == 0 ? 1 : -1; }  // (-1)^(J + kmin)

  std::span<double> x(int k) { return slice(x_, k - kmin_, n_); }
  std::span<double> t(int k) { return slice(t_, k - kmin_, n_ * n_); }
  std::span<double> up(int k) { return slice(up_, k - kmin_, n_ * n_); }
  std::span<double> down(int k) { return slice(down_, k - kmin_ - 1, n_ * n_); }
  std::span<const double> x(int k) const { return slice(x_, k - kmin_, n_); }
  std::span<const double> t(int k) const { return slice(t_, k - kmin_, n_ * n_); }
  std::span<const double> up(int k) const { return slice(up_, k - kmin_, n_ * n_); }
  std::span<const double> down(int k) const { return slice(down_, k - kmin_ - 1, n_ * n_); }

  // Bytes of the points and matrices held.
  std::size_t storage_bytes() const { return (x_.size() + t_.size() + up_.size() + down_.size()) * sizeof(double); }

private:
  static std::span<double> slice(std::vector<double>& v, int index, int size) {
    return std::span(v).subspan(static_cast<std::size_t>(index) * size, size);
  }
  static std::span<const double> slice(const std::vector<double>& v, int index, int size) {
    return std::span(v).subspan(static_cast<std::size_t>(index) * size, size);
  }
  int J_, kmin_, n_;
  std::vector<double> x_, t_, up_, down_;
};

AngularBlocks angheg_blocks(int J, int p, int n);
// The blocks of J and p from orders kmin .. J of bases (J <= bases.kmax()), with n = bases.n().
AngularBlocks angular_blocks(const ProjectionBases& bases, int J, int p);
// The blocks of J and p alone: angular_blocks(ProjectionBases(n, J), J, p).
AngularBlocks angular_blocks(int J, int p, int n);

}  // namespace wexla::rovib
