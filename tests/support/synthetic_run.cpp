/*
 * Turns a diagonal test problem into Lanczos coefficients, then either writes them to a
 * coefficient file or solves their leading kl rows in memory and formats the result as report
 * text.
 */
#include "tests/support/synthetic_run.h"

#include <span>
#include <vector>

#include "coefficients/writer.h"
#include "common/col_major.h"
#include "common/line_sink.h"
#include "potential/constants.h"
#include "report/writer.h"
#include "tests/support/files.h"
#include "wexla-2/rst1nx.h"

namespace wexla::testing {

LanczosMatrix plain_lanczos(const DiagonalProblem& p, int steps) {
  LanczosSteps s = plain_lanczos_steps(p, steps);
  LanczosMatrix m;
  m.alpha = std::move(s.alpha);
  m.beta = std::move(s.beta);
  m.sk = std::move(s.sk);
  return m;
}

void write_coefficients(const std::string& path, const LanczosMatrix& m) {
  CoefficientWriter w(path);
  for (int k = 1; k <= m.order(); ++k) {
    w.append({k, m.alpha[k - 1], m.beta[k - 1], m.sk[k - 1]});
  }
  w.close();
}

// kl must lie within the order of m, since the first kl entries are taken unchecked.
std::string report_text(const LanczosMatrix& m, int kl) {
  const auto n = static_cast<std::size_t>(kl);
  std::vector<double> d(m.alpha.begin(), m.alpha.begin() + kl);
  std::vector<double> e(n, 0.0);  // e[k] couples rows k and k+1 (from 0), as wexla-2's subdiag
  // With kl = 3, e becomes {0, beta[0], beta[1]}; beta[2] would couple to a row outside the block
  // and is left out.
  for (std::size_t k = 1; k < n; ++k) e[k] = m.beta[k - 1];
  std::vector<double> z(3 * n, 0.0);
  // z is kl x 3 by columns, so offset 2n starts the third column, which enters the solver holding
  // sk.
  for (std::size_t k = 0; k < n; ++k) z[2 * n + k] = m.sk[k];
  const ColMajorView<double> zv(std::span<double>(z), kl);
  const int ierr = rst1nx(kl, kl, d, e, 1, 1, zv);
  for (double& x : d) x = x * kAutocm;

  StringSink sink;
  sink.line(kl_line(kl));
  // A nonzero ierr does not stop the report; it is passed on to this line.
  sink.line(completion_line(kl, ierr));
  write_levels(sink, kl, d, ColMajorView<const double>(std::span<const double>(z), kl));
  std::string out;
  for (const std::string& line : sink.lines) out += line + "\n";
  return out;
}

void write_text(const std::string& path, const std::string& text) { write_file(path, text); }

}  // namespace wexla::testing
