#pragma once
// The tridiagonal Lanczos matrix of a run, in hartree.
//
// T_k, the leading k x k matrix (k <= order()), has diagonal alpha(1..k) and
// off-diagonal beta(1..k-1); beta(k) is the residual norm of step k, the coupling
// to the step that T_k leaves out. sk(k) is the component sum of the vector of
// step k (the projection that tells symmetric states from antisymmetric ones).
#include <span>
#include <vector>

namespace wexla {

// max |alpha| + 2 max |beta|: an upper bound of the spectral norm of the
// tridiagonal matrix with diagonal alpha and couplings beta (and of every
// leading matrix of it).
double norm_bound(std::span<const double> alpha, std::span<const double> beta);

struct LanczosMatrix {
  std::vector<double> alpha;  // alpha[k-1]: diagonal element k
  std::vector<double> beta;   // beta[k-1]: coupling of rows k and k+1 (beta[kl-1]: beta(kl))
  std::vector<double> sk;     // sk[k-1]: component sum of the vector of step k

  int order() const { return static_cast<int>(alpha.size()); }
  // norm_bound(alpha, beta) over all steps (beta(kl) included): an upper bound
  // of the spectral norm of every T_k, hartree.
  double norm() const { return norm_bound(alpha, beta); }
};

}  // namespace wexla
