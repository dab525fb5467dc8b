/*
 * Runs a Lanczos recursion on a diagonal operator and turns the resulting matrix into the two
 * inputs a test needs. plain_lanczos fills alpha, beta and sk, one entry per step; from that same
 * matrix write_coefficients stores the records and report_text solves the leading kl x kl block,
 * so both describe one run. report_text only returns a string, which write_text can put on disk.
 */
#include "wexla-levels/tests/synthetic.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "coefficients/writer.h"
#include "common/format.h"

namespace wexla::testing {

LanczosMatrix plain_lanczos(const DiagonalProblem& p, int steps) {
  const std::size_t n = p.lambda.size();
  std::vector<double> q(p.start), prev(n, 0.0), r(n, 0.0);
  double s = 0.0;
  for (const double x : q) s += x * x;
  const double norm = std::sqrt(s);
  for (double& x : q) x /= norm;
  LanczosMatrix m;
  double beta = 0.0;
  for (int k = 1; k <= steps; ++k) {
    // Taken before q advances, so sk belongs to the same vector as this step's alpha.
    double sk = 0.0;
    for (std::size_t j = 0; j < n; ++j) sk += p.sum_vector[j] * q[j];
    double alpha = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      r[j] = p.lambda[j] * q[j];
      // beta is still the previous step's value here; on the first step it and prev are zero.
      alpha += (r[j] - beta * prev[j]) * q[j];
    }
    double ss = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      r[j] = (r[j] - alpha * q[j]) - beta * prev[j];
      ss += r[j] * r[j];
    }
    beta = std::sqrt(ss);
    for (std::size_t j = 0; j < n; ++j) {
      prev[j] = q[j];
      q[j] = r[j] / beta;
    }
    m.alpha.push_back(alpha);
    m.beta.push_back(beta);
    m.sk.push_back(sk);
  }
  return m;
}

void write_coefficients(const std::string& path, const LanczosMatrix& m) {
  CoefficientWriter w(path);
  for (int k = 1; k <= m.order(); ++k) {
    w.append({k, m.alpha[k - 1], m.beta[k - 1], m.sk[k - 1]});
  }
  w.close();
}

namespace {

double hypot_safe(double a, double b) { return std::hypot(a, b); }

}  // namespace

// Needs 1 <= kl <= m.order(), since the first and last entries are set unconditionally.
std::string report_text(const LanczosMatrix& m, int kl) {
  const int n = kl;
  std::vector<double> d(m.alpha.begin(), m.alpha.begin() + n);
  std::vector<double> e(static_cast<std::size_t>(n), 0.0);  // e[i] couples i, i+1
  // Copies kl - 1 couplings; beta[kl - 1] would link to a row outside the block.
  for (int i = 0; i + 1 < n; ++i) e[i] = m.beta[i];
  // Rotating these three rows along with the matrix gives the first and last eigenvector
  // components and sk's projection without storing full eigenvectors.
  std::vector<double> z1(n, 0.0), z2(n, 0.0), z3(m.sk.begin(), m.sk.begin() + n);
  z1[0] = 1.0;
  z2[n - 1] = 1.0;
  for (int l = 0; l < n; ++l) {
    for (int iter = 0;; ++iter) {
      int mm = l;
      for (; mm < n - 1; ++mm) {
        const double dd = std::fabs(d[mm]) + std::fabs(d[mm + 1]);
        // Negligible means lost in rounding: with dd = 1, an e of 1e-17 leaves the sum at 1 and
        // splits the matrix here.
        if (dd + std::fabs(e[mm]) == dd) break;
      }
      if (mm == l) break;
      if (iter == 60) throw std::runtime_error("test QL did not converge");
      double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
      double r = hypot_safe(g, 1.0);
      // Giving r the sign of g prevents cancellation in the denominator.
      g = d[mm] - d[l] + e[l] / (g + std::copysign(r, g));
      double s = 1.0, c = 1.0, p = 0.0;
      bool underflow = false;
      for (int i = mm - 1; i >= l; --i) {
        const double f = s * e[i];
        const double b = c * e[i];
        r = hypot_safe(f, g);
        e[i + 1] = r;
        // A zero r would make s and c divide by zero, so the pending shift is undone and the
        // search for a split restarts.
        if (r == 0.0) {
          d[i + 1] -= p;
          e[mm] = 0.0;
          underflow = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        for (std::vector<double>* z : {&z1, &z2, &z3}) {
          const double t = (*z)[i + 1];
          (*z)[i + 1] = s * (*z)[i] + c * t;
          (*z)[i] = c * (*z)[i] - s * t;
        }
      }
      if (underflow) continue;
      d[l] -= p;
      e[l] = g;
      e[mm] = 0.0;
    }
  }
  // QL leaves eigenvalues unordered; each swap moves the three components too, keeping rows
  // matched.
  for (int i = 0; i < n - 1; ++i) {
    int k = i;
    for (int j = i + 1; j < n; ++j)
      if (d[j] < d[k]) k = j;
    if (k != i) {
      std::swap(d[i], d[k]);
      std::swap(z1[i], z1[k]);
      std::swap(z2[i], z2[k]);
      std::swap(z3[i], z3[k]);
    }
  }
  std::string out = "   kl= " + int_field(kl, 11) + "\n";
  out += " kl,ierr= " + int_field(kl, 11) + " " + int_field(0, 11) + "\n";
  for (int i = 0; i < n; ++i) {
    out += int_field(i + 1, 7) + fixed_field(d[i] * 219474.64, 20, 12) + exp_field(z1[i], 15, 6) +
           exp_field(z2[i], 15, 6) + exp_field(z3[i], 15, 6) + "\n";
  }
  return out;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  // A failed open also leaves the stream failed, so this catches it too.
  if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace wexla::testing
