#pragma once
// The tridiagonal Lanczos matrix of a run, read back from "ck.dat".
//
// T_k, the leading k x k matrix (k <= order()), has diagonal alpha(1..k) and
// off-diagonal beta(1..k-1); beta(k) is the residual norm of step k, the coupling
// to the step that T_k leaves out. Everything is in hartree.
//
// The records are placed as wexla-2 places them: by the step number k stored in
// each record, not by the record's position; a later record of the same step wins
// and a step that no record names keeps 0. Records whose step lies outside 1..kl
// take no part in T_kl and are skipped, so the matrix is exactly the one wexla-2
// diagonalised for the same kl.
#include <span>
#include <string>
#include <vector>

namespace wexla {

struct LanczosMatrix {
  std::vector<double> alpha;  // alpha[k-1]: diagonal element k
  std::vector<double> beta;   // beta[k-1]: coupling of rows k and k+1 (beta[kl-1]: beta(kl))
  std::vector<double> sk;     // sk[k-1]: component sum of the vector of step k

  int order() const { return static_cast<int>(alpha.size()); }
  // max |alpha| + 2 max |beta| over all kl steps (beta(kl) included): an upper
  // bound of the spectral norm of every T_k, hartree.
  double norm() const;
};

// Reads the first kl records of the coefficient file `path` (checked framing, see
// coefficients/reader.h). Ends the program through io_error, naming the file,
// when the file does not exist (it is never created here), holds fewer than kl
// records (cut short, or not of the report's run), or holds a
// coefficient that is not a finite number. kl >= 1.
LanczosMatrix read_lanczos_matrix(const std::string& path, int kl);

}  // namespace wexla
