#include "dvr/podvr.h"

#include <array>
#include <cassert>
#include <cmath>
#include <span>
#include <string_view>

#include "common/col_major.h"
#include "common/fatal.h"
#include "common/format.h"
#include "common/portable_math.h"
#include "dvr/kinet.h"
#include "dvr/tql.h"
#include "potential/bdata.h"
#include "potential/poth2o.h"

namespace wexla {
namespace {

constexpr int kLd = kPrimitiveCapacity;               // leading dimension of the primitive work matrices
constexpr int kNoMax = kOptimizedPoints;              // capacity of the optimized work matrices
constexpr double kEvPerHartree = 27.211999893188477;  // 27.212 rounded to single precision
constexpr double kWeightFloor = 1e-3;                 // of a normalised reference function at a point

// The work storage of one builder, at full capacity; reused by every call, and
// every element a call reads is written earlier in the same call.
struct Workspace {
  std::array<double, kLd * kLd> trad;       // T; once U is known, K = E - U^T V U in its leading 70 x 70 block
  std::array<double, kLd * kLd> t2;         // H, then its eigenvectors U; once W is known, P = K W (70 x 70)
  std::array<double, kLd * kLd> tt;         // normalised sines at the primitive points, then at the optimized points
  std::array<double, kLd * kLd> cc;         // sine coefficients of the retained eigenvectors
  std::array<double, kNoMax * kNoMax> ht1;  // X, then its eigenvectors W
  std::array<double, kLd> x;                // primitive points
  std::array<double, kLd> vref;             // reference potential at the points
  std::array<double, kLd> e;                // reference eigenvalues
  std::array<double, kLd> work_primitive;
  std::array<double, kNoMax> work_optimized;
};

// Static storage for the whole run, one per builder (about 2.9 MB each).
Workspace workspace1;
Workspace workspace2;
Workspace workspace3;
Workspace workspace_any;  // build_optimized_grid

template <class ReferencePotential>
void build(Workspace& w, int n, double a, double b, int nopt, ReferencePotential potential, std::string_view label,
           OptimizedGrid& grid, double xmass, LineSink& log, double* weights = nullptr) {
  if (n > kPrimitiveCapacity) stop(" error: nwexla must greater than npd");
  if (n < nopt) stop(" erro: nr1 must less than npd");
  const int kNo = nopt;  // optimized points of this call

  const double len = b - a;
  const double pi = bdata.pi;
  const ColMajorView trad(std::span<double>(w.trad), kLd);
  const ColMajorView t2(std::span<double>(w.t2), kLd);
  const ColMajorView tt(std::span<double>(w.tt), kLd);
  const ColMajorView cc(std::span<double>(w.cc), kLd);
  const ColMajorView ht1(std::span<double>(w.ht1), kNo);
  const ColMajorView wvib(std::span<double>(grid.wvib), kNoMax);
  const ColMajorView tdvr(std::span<double>(grid.tdvr), kNoMax);
  auto x = [&](int i) { return w.x[i - 1]; };
  auto vref = [&](int i) { return w.vref[i - 1]; };
  auto e = [&](int i) { return w.e[i - 1]; };
  auto xdvr = [&](int i) { return grid.xdvr[i - 1]; };

  // Primitive grid and kinetic matrix; H starts as a copy of T.
  kinet(n, a, b, kLd, w.trad, w.x, xmass);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) t2(i, j) = trad(i, j);

  // Sine function i at point j, each row normalised over the points.
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) {
      const double s = portable::sin(((x(j) - a) * (i * pi)) / len);
      tt(i, j) = s;
      sum = sum + s * s;
    }
    const double norm = std::sqrt(sum);
    for (int j = 1; j <= n; ++j) tt(i, j) = tt(i, j) / norm;
  }

  // Reference potential on the diagonal of H; one log line per point (eV).
  for (int i = 1; i <= n; ++i) {
    w.vref[i - 1] = potential(x(i));
    t2(i, i) = t2(i, i) + vref(i);
    log.line(FreeLine().num(i).num(x(i)).num(vref(i) * kEvPerHartree).str());
  }

  // Reference eigenstates: e ascending, column k of t2 is U(., k).
  tql(kLd, n, w.t2, w.e, w.work_primitive);
  FreeLine levels;
  levels.text(" dd");
  for (int k = 1; k <= 10 && k <= n; ++k) levels.num(e(k) * bdata.autocm);
  log.line(levels.str());
  for (int k = 1; k <= kNo; ++k) grid.evib[k - 1] = e(k);

  // Sine coefficients of the retained eigenvectors.
  for (int k = 1; k <= kNo; ++k) {
    for (int i = 1; i <= n; ++i) {
      double sum = 0.0;
      for (int j = 1; j <= n; ++j) sum = sum + tt(i, j) * t2(j, k);
      cc(i, k) = sum;
    }
  }

  // Contracted kinetic matrix K = E - U^T V U (no product with T) and position
  // matrix X = U^T diag(x) U, both triangles computed.
  for (int k = 1; k <= kNo; ++k) {
    for (int m = 1; m <= kNo; ++m) {
      double kin = 0.0;
      double pos = 0.0;
      for (int l = 1; l <= n; ++l) {
        kin = kin + t2(l, m) * vref(l) * t2(l, k);
        pos = pos + t2(l, m) * x(l) * t2(l, k);
      }
      trad(m, k) = -kin;
      ht1(m, k) = pos;
    }
  }
  for (int m = 1; m <= kNo; ++m) trad(m, m) = trad(m, m) + e(m);

  // Optimized points: eigenvalues of X; column r of ht1 is W(., r).
  tql(kNo, kNo, w.ht1, grid.xdvr, w.work_optimized);
  FreeLine points;
  points.text(label);
  for (int q = 1; q <= kNo; ++q) points.num(xdvr(q));
  log.line(points.str());

  // Reference eigenfunctions at the optimized points, rows normalised. The
  // sines sin(l pi (xdvr(q) - a)/L) go into tt (no longer needed) once, rather
  // than once per eigenfunction.
  for (int q = 1; q <= kNo; ++q)
    for (int l = 1; l <= n; ++l) tt(l, q) = portable::sin(((l * pi) * (xdvr(q) - a)) / len);
  std::array<double, kNoMax> row_norm;  // of each row before it is normalised (the quadrature weights)
  for (int p = 1; p <= kNo; ++p) {
    double sum = 0.0;
    for (int q = 1; q <= kNo; ++q) {
      double f = 0.0;
      for (int l = 1; l <= n; ++l) f = f + tt(l, q) * cc(l, p);
      wvib(p, q) = f;
      sum = sum + f * f;
    }
    const double norm = std::sqrt(sum);
    row_norm[p - 1] = norm;
    for (int q = 1; q <= kNo; ++q) wvib(p, q) = wvib(p, q) / norm;
  }

  // Sign rule: W(1, r) takes the sign of wvib(1, r); a zero or undefined
  // quotient leaves the column as it is.
  for (int r = 1; r <= kNo; ++r) {
    if (ht1(1, r) / wvib(1, r) < 0.0) {
      for (int m = 1; m <= kNo; ++m) ht1(m, r) = -ht1(m, r);
    }
  }

  // Quadrature weights: reference function p has the coefficient W(p, q) on
  // point function q, which is 1/sqrt(w_q) at its own point, so
  // psi_p(x_q) = W(p, q)/sqrt(w_q) and w_q = (W(p, q)/psi_p(x_q))^2, with
  // psi_p(x_q) = sqrt(2/L) f(p, q) (the sine functions normalised on (a, b)).
  // The relation is most accurate for the lowest functions; each point takes
  // the lowest p whose normalised value there, wvib(p, q), is at least
  // kWeightFloor, so that the quotient is not one of two vanishing numbers.
  if (weights != nullptr) {
    const double scale = std::sqrt(2.0 / len);
    for (int q = 1; q <= kNo; ++q) {
      int p = 1;
      while (p < kNo && std::fabs(wvib(p, q)) < kWeightFloor) ++p;
      const double ratio = ht1(p, q) / (scale * (row_norm[p - 1] * wvib(p, q)));
      weights[q - 1] = ratio * ratio;
    }
  }

  // Kinetic matrix on the optimized points, W^T (K W), symmetric by construction.
  for (int j = 1; j <= kNo; ++j) {
    for (int i = 1; i <= kNo; ++i) {
      double sum = 0.0;
      for (int m = 1; m <= kNo; ++m) sum = sum + trad(i, m) * ht1(m, j);
      t2(i, j) = sum;
    }
  }
  for (int i = 1; i <= kNo; ++i) {
    for (int j = 1; j <= i; ++j) {
      double sum = 0.0;
      for (int m = 1; m <= kNo; ++m) sum = sum + ht1(m, i) * t2(m, j);
      tdvr(i, j) = sum;
      tdvr(j, i) = sum;
    }
  }
}

}  // namespace

void wexla1(int n, double a, double b, double qfix, OptimizedGrid& grid, double xmass, LineSink& log) {
  build(
      workspace1, n, a, b, kOptimizedPoints, [qfix](double q) { return v(q, qfix); }, " xrad1", grid, xmass, log);
}

void wexla2(int n, double a, double b, double qfix, OptimizedGrid& grid, double xmass, LineSink& log) {
  build(
      workspace2, n, a, b, kOptimizedPoints, [qfix](double q) { return v(qfix, q); }, " xrad2", grid, xmass, log);
}

void wexla3(int n, double a, double b, double /*unused1*/, double /*unused2*/, OptimizedGrid& grid, double xmass,
            LineSink& log) {
  build(
      workspace3, n, a, b, kOptimizedPoints, [](double) { return 0.0; }, " xrad3", grid, xmass, log);
}

namespace {
class NullSink final : public LineSink {
public:
  void line(std::string_view) override {}
};
}  // namespace

void build_optimized_grid(int n, double a, double b, int nopt, const std::function<double(double)>& reference,
                          OptimizedGrid& grid, double xmass, LineSink* log, std::span<double> weights) {
  if (nopt < 2 || nopt > kOptimizedPoints) stop(" error: nopt out of range");
  assert(weights.empty() || static_cast<int>(weights.size()) == nopt);
  grid.wvib.fill(0.0);
  grid.evib.fill(0.0);
  grid.tdvr.fill(0.0);
  grid.xdvr.fill(0.0);
  NullSink none;
  build(
      workspace_any, n, a, b, nopt, [&reference](double q) { return reference(q); }, " xrad", grid, xmass,
      log != nullptr ? *log : none, weights.empty() ? nullptr : weights.data());
}

}  // namespace wexla
