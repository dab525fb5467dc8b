#pragma once
// Vector operations of one step of a three-term (Lanczos) recursion on flat
// vectors of doubles: a sum, two projections with subtraction, a shift-and-scale
// and an element-wise product.
//
// One step with the current vector q, the previous one q0 (zero in step 1), the
// previous coupling beta (0 in step 1), h = H q and the potential v of H:
//   part2(n, h, q, v)                   h = v * q  (the diagonal part of H q)
//   sum1(n, q, sk)                      sk = sum q
//   sum2(n, h, q, q0, alpha, beta)      alpha = sum (h - beta q0) q
//   sum3(n, h, q, q0, alpha, beta, ss)  h = (h - alpha q) - beta q0, ss = sum h^2
//   beta = sqrt(ss)
//   part1(n, h, q, q0, beta)            q0 = q, q = h / beta
// which is, element by element and bit for bit, the step of the Lanczos program.
//
// Conventions shared by all five:
//   - n is the number of elements; the vectors hold at least n values (asserted).
//     n <= 0 touches no vector, and the sums return s = 0.
//   - Every loop runs i = 1 .. n upwards; the sums start from 0 and add the terms
//     in that order, so the result is reproducible to the bit.
//   - Scalars are taken by value, so they are read once, before the loop; the
//     result s is accumulated from 0 in a local and stored once, at the end.
//   - Each element i is updated from elements i of the inputs only, so vectors may
//     be the same array (for example sum3 with w the same as b).
//   - No state, no allocation, no checks beyond the debug asserts. Cost: n
//     multiply-adds at most, one pass.
#include <span>

namespace wexla {

// s = sum_i a(i).
void sum1(int n, std::span<const double> a, double& s);

// s = sum_i (a(i) - alpha w(i)) b(i): the projection on b of a with alpha w taken
// off. The result comes before the scalar.
void sum2(int n, std::span<const double> a, std::span<const double> b, std::span<const double> w, double& s,
          double alpha);

// a(i) <- (a(i) - alpha b(i)) - beta w(i) for every i, then s = sum_i a(i)^2 of the
// new values, each element updated and then its square added. The result comes
// after the two scalars. With alpha = beta = 0, a is unchanged and s its squared
// norm.
void sum3(int n, std::span<double> a, std::span<const double> b, std::span<const double> w, double alpha, double beta,
          double& s);

// For every i: w(i) <- b(i), then b(i) <- a(i) / d (the old b(i) is copied before
// it is overwritten). d = 0 gives infinities or not-a-number values, unchecked.
void part1(int n, std::span<const double> a, std::span<double> b, std::span<double> w, double d);

// a(i) = w(i) b(i) for every i.
void part2(int n, std::span<double> a, std::span<const double> b, std::span<const double> w);

}  // namespace wexla
