#pragma once
// Angular part of a rotating-molecule basis for one total angular momentum J:
// one angular point basis (gsleg.h) for each projection k of J on the body-fixed
// axis, and the matrices that couple neighbouring projections k and k +- 1 in
// those point bases.
//
// Blocks: k = kmin .. J, with kmin = 0 when J + p is even and 1 when it is odd
// (the lowest bit of J + p; p is the parity flag). Block k is the order-k basis of
// Pbar_k^k .. Pbar_{k+n-1}^k with n points; its point function i has the
// coefficients c_k(l, i) on Pbar_l^k, l = k .. k + n - 1 (the u of gsleg).
// Couplings: the operator that raises the projection carries the factor
// sqrt(J(J + 1) - k(k + 1)) of the total angular momentum (times sqrt 2 when
// k = 0, where the even and odd combinations meet) and, on the functions of degree
// l, sqrt(l(l + 1) - k(k + 1)). In the point bases, over the degrees both blocks
// contain, summed upwards (an empty sum, zero, for n = 1):
//   cp(k, i, i') = f_k   sum_{l=k+1..k+n-1} sqrt(l(l+1) - k(k+1))  c_{k+1}(l, i) c_k(l, i'),
//   cm(k, i, i') = g_k   sum_{l=k..k+n-2}   sqrt(l(l+1) - k(k-1))  c_{k-1}(l, i) c_k(l, i'),
//   f_k = sqrt(2 J(J+1)) for k = 0, sqrt(J(J+1) - k(k+1)) otherwise,
//   g_k = sqrt(2 J(J+1)) for k = 1, sqrt(J(J+1) - k(k-1)) otherwise,
// integers converted to doubles before the products under the roots. cm holds
// the same couplings in the other direction: cm(k + 1, i', i) = cp(k, i, i') to
// rounding (the products are formed in the other order).
//
// angheg(xk, tk, cp, cm, J, p, n); arrays in block_arrays.h, block index first:
//   xk  out: xk(k, i), i = 1 .. n: point i (x = cos theta) of block k, ascending;
//       needs 8 (n - 1) + J + 1 values (8 n always suffice)
//   tk  out: tk(k, j, i), j, i = 1 .. n: the angular kinetic matrix of block k
//       (eigenvalue l(l + 1) on Pbar_l^k) in its point basis; symmetric
//   cp  out: cp(k, i, i'), k = kmin .. J - 1: point i of block k + 1 with point i'
//       of block k
//   cm  out: cm(k, i, i'), k = kmin + 1 .. J: point i of block k - 1 with point
//       i' of block k
//   J   total angular momentum, 0 <= J <= 7
//   p   parity flag; only whether J + p is even matters
//   n   points per block, 1 <= n <= 120 and J + n - 1 <= 120
// Only the listed blocks and the leading n x n (or n) entries of each are
// written; everything else in the four arrays is left as it was. J < kmin (J = 0
// with J + p odd) makes no block and writes nothing; J = kmin makes one block and
// no couplings.
//
// Limits: the ones on J and n follow from the fixed sizes (8 blocks, 120 points,
// degrees up to 120); they are asserted (debug builds). Within them neither stop
// of gsleg can occur; n above 120 ends in gsleg's " md too small" (or
// " legm too small" above 300) before any array is written for that block.
//
// State: static work storage persists between calls: the kinetic matrix and the
// point functions of the block in hand (120 x 120 each) and every block's point
// functions indexed by degree, 8 x 121 x 120; every value read in a call is
// written earlier in the same call. With gsleg's storage this makes angheg not
// reentrant: one call at a time. No text is written.
// Cost: J - kmin + 1 calls of gsleg (order n^3 each) and about n^3 multiply-adds
// for each of the 2 (J - kmin) coupling matrices.
#include "angular/block_arrays.h"

namespace wexla {

void angheg(BlockPoints xk, BlockMatrices tk, BlockMatrices cp, BlockMatrices cm, int J, int p, int n);

}  // namespace wexla
