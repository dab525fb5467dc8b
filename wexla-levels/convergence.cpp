/*
 * Picks the step counts at which a Lanczos run is sampled, estimates the work, and collects the
 * eigenvalue clusters of each leading matrix below a limit. The step counts come out ascending and
 * distinct, and the diagram keeps the order it is given, one sample per count.
 */
#include "wexla-levels/convergence.h"

#include <algorithm>
#include <cmath>

namespace wexla {

std::vector<int> sample_step_counts(int kl, int target) {
  std::vector<int> ks;
  const int first = std::min(kl, 5);
  const int half = std::max(target / 2, 1);
  const double span = std::log(static_cast<double>(kl) / first);
  for (int j = 0; j < half; ++j) {
    const double t = half > 1 ? static_cast<double>(j) / (half - 1) : 1.0;
    ks.push_back(static_cast<int>(std::lround(first * std::exp(span * t))));
  }
  for (int j = 1; j <= half; ++j) ks.push_back(static_cast<int>((static_cast<long long>(kl) * j + half / 2) / half));
  ks.push_back(kl);
  std::sort(ks.begin(), ks.end());
  ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
  // The even spacing can start below first: kl = 10 with half = 60 gives (10 + 30) / 60 = 0 for j
  // = 1, which is no valid matrix order.
  ks.erase(std::remove_if(ks.begin(), ks.end(), [&](int k) { return k < first || k > kl; }), ks.end());
  return ks;
}

double diagram_work(const SturmMatrix& matrix, std::span<const int> ks, double limit) {
  double work = 0.0;
  for (const int k : ks) work += static_cast<double>(k) * matrix.count(k, limit);
  return work;
}

std::vector<ConvergenceSample> convergence_diagram(const SturmMatrix& matrix, std::span<const int> ks, double limit,
                                                   double tol) {
  std::vector<ConvergenceSample> out(ks.size());
  for (std::size_t s = 0; s < ks.size(); ++s) {
    out[s].k = ks[s];
    matrix.eigenvalues_below(ks[s], limit, tol, out[s].clusters);
  }
  return out;
}

}  // namespace wexla
