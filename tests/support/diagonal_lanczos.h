#pragma once
// The plain Lanczos recursion on a diagonal operator: test problems with a
// known spectrum whose tridiagonal matrices are of the kind the programs meet,
// converged eigenvalues repeated as near-copies once orthogonality is lost.
#include <vector>

namespace wexla::testing {

// The operator diag(lambda) in its eigenbasis. `sum_vector` holds the
// components, in that basis, of the vector whose projection is recorded as sk
// (in the program the vector of ones on the grid); `start` is the start vector,
// normalised by the recursion.
struct DiagonalProblem {
  std::vector<double> lambda;
  std::vector<double> sum_vector;
  std::vector<double> start;
};

// The coefficients of steps k = 1..steps, entry k - 1 each: alpha(k), the
// residual norm beta(k) (the coupling of rows k and k + 1) and sk(k).
struct LanczosSteps {
  std::vector<double> alpha, beta, sk;
};

// `steps` steps of the plain three-term recursion, no reorthogonalisation, with
// the operations and sums of wexla-1's recursion in its order (each sum from 0.0
// in increasing index):
//   sk = sum_vector . q;  alpha = sum of (lambda q - beta prev) q;
//   r = (lambda q - alpha q) - beta prev;  beta = sqrt(r . r);  prev = q, q = r / beta.
// Only the vectors of the last two steps are kept.
LanczosSteps plain_lanczos_steps(const DiagonalProblem& p, int steps);

}  // namespace wexla::testing
