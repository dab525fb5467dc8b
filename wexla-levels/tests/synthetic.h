#pragma once
// Test problems with a known spectrum: the plain Lanczos recursion (as wexla-1
// runs it) on a diagonal operator, and the report wexla-2 would write for it.
#include <string>
#include <vector>

#include "wexla-levels/lanczos_matrix.h"

namespace wexla::testing {

// A diagonal operator diag(lambda) (hartree) in its eigenbasis; `sum_vector` holds
// the components, in that basis, of the vector whose projection wexla-1 records as
// sk (the component-sum vector of the grid).
struct DiagonalProblem {
  std::vector<double> lambda;
  std::vector<double> sum_vector;
  std::vector<double> start;  // start vector, normalised by the recursion
};

// `steps` steps of the plain three-term recursion, no reorthogonalisation, in the
// order of operations of wexla-1.
LanczosMatrix plain_lanczos(const DiagonalProblem& p, int steps);

// Writes the records k = 1..order of `m` to a coefficient file.
void write_coefficients(const std::string& path, const LanczosMatrix& m);

// The text of "wexla-2.out" for T_kl of `m`: eigenvalues of T_kl with the first and
// last eigenvector components and the projection of sk, by implicit QL with the
// three carried rows, in the report's fixed layout.
std::string report_text(const LanczosMatrix& m, int kl);

// Writes `text` to `path`.
void write_text(const std::string& path, const std::string& text);

}  // namespace wexla::testing
