// An independent check of a run's table of levels: the stretching Hamiltonian on
// the 70 x 70 product grid as a dense 4900 x 4900 matrix, diagonalised by
// Householder reduction and Sturm bisection, compared with what wexla-levels
// makes of that run's "wexla-2.out" and "ck.dat".
//
// The grids and kinetic matrices come from the same builders wexla-1 calls
// (wexla1, wexla2: 200 sine points on [-1, 1], the other stretch at 0, mass
// 1822.887427), the potential from the surface v, capped at 0.18374246655887108
// hartree. H = T1 (x) 1 + 1 (x) T3 + diag(V).
//
// Symmetry: the q3 grid is symmetric about 0 (to rounding), so the exchange of
// the bonds maps grid index j to 71 - j. In the basis (e_j +- e_71-j)/sqrt(2) the
// matrix splits into a symmetric (A1) and an antisymmetric (B2) block of 2450
// each, up to the tiny couplings of the asymmetry, which are dropped there. The
// block eigenvalues, sorted together, label the eigenvalues of the full matrix in
// order.
//
// Usage: levels_dense_check [--report PATH] [--coefficients PATH] [--emax CM1]
// Prints both lists side by side; exit status 0 when the table holds exactly
// the dense levels below emax (same count, each within 1e-4 cm-1, same symmetry),
// 1 otherwise. Multi-threaded (all cores); a few minutes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/fatal.h"
#include "common/line_sink.h"
#include "dvr/podvr.h"
#include "potential/bdata.h"
#include "potential/poth2o.h"
#include "report/reader.h"
#include "tridiagonal/sturm.h"
#include "wexla-levels/cross_check.h"
#include "wexla-levels/level_table.h"
#include "wexla-levels/read_matrix.h"

namespace {

using namespace wexla;

constexpr int kN = 70;
constexpr double kVcap = 0.18374246655887108;

class NullSink final : public LineSink {
public:
  void line(std::string_view) override {}
};

// Runs body(lo, hi) over [0, n) split across the cores.
template <class F>
void parallel_for(int n, F body) {
  const int threads = std::max(1, std::min(static_cast<int>(std::thread::hardware_concurrency()), n / 64 + 1));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    const int lo = static_cast<int>(static_cast<long long>(n) * t / threads);
    const int hi = static_cast<int>(static_cast<long long>(n) * (t + 1) / threads);
    pool.emplace_back([=] { body(lo, hi); });
  }
  for (auto& th : pool) th.join();
}

// Householder reduction of the symmetric n x n matrix a (column-major, full
// storage, destroyed) to tridiagonal form: diagonal d, off-diagonal e (e[k]
// couples k and k+1).
void tridiagonalise(int n, std::vector<double>& a, std::vector<double>& d, std::vector<double>& e) {
  d.assign(n, 0.0);
  e.assign(n, 0.0);
  std::vector<double> v(n), p(n);
  const auto at = [&](int i, int j) -> double& {
    return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(n) * j];
  };
  for (int k = 0; k + 2 < n; ++k) {
    const int m0 = k + 1;
    double s = 0.0;
    for (int i = m0; i < n; ++i) s += at(i, k) * at(i, k);
    const double norm = std::sqrt(s);
    d[k] = at(k, k);
    if (norm == 0.0) {
      e[k] = 0.0;
      continue;
    }
    const double alpha = at(m0, k) > 0 ? -norm : norm;
    for (int i = m0; i < n; ++i) v[i] = at(i, k);
    v[m0] -= alpha;
    double vtv = 0.0;
    for (int i = m0; i < n; ++i) vtv += v[i] * v[i];
    e[k] = alpha;
    const double tau = 2.0 / vtv;
    parallel_for(n - m0, [&](int lo, int hi) {
      for (int j = m0 + lo; j < m0 + hi; ++j) {
        const double* col = &at(0, j);
        double t = 0.0;
        for (int i = m0; i < n; ++i) t += col[i] * v[i];
        p[j] = tau * t;
      }
    });
    double vp = 0.0;
    for (int i = m0; i < n; ++i) vp += v[i] * p[i];
    const double kk = 0.5 * tau * vp;
    for (int i = m0; i < n; ++i) p[i] -= kk * v[i];
    parallel_for(n - m0, [&](int lo, int hi) {
      for (int j = m0 + lo; j < m0 + hi; ++j) {
        double* col = &at(0, j);
        const double vj = v[j], qj = p[j];
        for (int i = m0; i < n; ++i) col[i] -= v[i] * qj + p[i] * vj;
      }
    });
  }
  if (n >= 2) {
    d[n - 2] = at(n - 2, n - 2);
    e[n - 2] = at(n - 1, n - 2);
  }
  d[n - 1] = at(n - 1, n - 1);
}

// Eigenvalues (cm-1) below emax of the symmetric matrix a.
std::vector<double> eigenvalues_below(int n, std::vector<double> a, double emax) {
  LanczosMatrix t;
  tridiagonalise(n, a, t.alpha, t.beta);
  t.sk.assign(n, 0.0);
  const SturmMatrix s(t);
  const int count = s.count(n, emax / kAutocm);
  std::vector<double> out(count);
  parallel_for(count, [&](int lo, int hi) {
    for (int i = lo; i < hi; ++i) out[i] = s.eigenvalue(n, i + 1) * kAutocm;
  });
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  return run_program("levels_dense_check", [&] {
    std::string report_path = "wexla-2.out", ck_path = "ck.dat";
    double emax = 30000.0;
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      if (i + 1 >= argc) io_error("command line", "option " + std::string(arg) + " needs a value");
      if (arg == "--report") report_path = argv[++i];
      else if (arg == "--coefficients") ck_path = argv[++i];
      else if (arg == "--emax") emax = std::stod(argv[++i]);
      else io_error("command line", "unknown option " + std::string(arg));
    }

    // The table as wexla-levels makes it.
    const Report report = read_report(report_path);
    const LanczosMatrix lm = read_lanczos_matrix(ck_path, report.kl);
    check_same_run(report, SturmMatrix(lm), emax, ck_path);
    Thresholds th = default_thresholds(lm.norm() * kAutocm);
    th.emax = emax;
    const LevelTable table = build_level_table(report, lm.beta.back(), lm.norm() * kAutocm, th);

    // The dense problem.
    complete_bdata();
    NullSink quiet;
    static OptimizedGrid g1, g3;
    wexla1(200, -1.0, 1.0, 0.0, g1, 1822.887427, quiet);
    wexla2(200, -1.0, 1.0, 0.0, g3, 1822.887427, quiet);
    double asym = 0.0;
    for (int j = 0; j < kN; ++j) asym = std::fmax(asym, std::fabs(g3.xdvr[j] + g3.xdvr[kN - 1 - j]));
    std::printf("q3 grid symmetric about 0 to %.1e\n", asym);
    std::vector<double> V(kN * kN);  // V[i + 70 j]
    for (int i = 0; i < kN; ++i) {
      for (int j = 0; j < kN; ++j) V[i + kN * j] = std::fmin(v(g1.xdvr[i], g3.xdvr[j]), kVcap);
    }
    const auto T1 = [&](int i, int k) { return g1.tdvr[i + kN * k]; };
    const auto T3 = [&](int j, int k) { return g3.tdvr[j + kN * k]; };

    const int n = kN * kN;
    std::vector<double> h(static_cast<std::size_t>(n) * n, 0.0);
    for (int j = 0; j < kN; ++j) {
      for (int i = 0; i < kN; ++i) {
        const int col = i + kN * j;
        for (int k = 0; k < kN; ++k)
          h[static_cast<std::size_t>(k + kN * j) + static_cast<std::size_t>(n) * col] += T1(k, i);
        for (int k = 0; k < kN; ++k)
          h[static_cast<std::size_t>(i + kN * k) + static_cast<std::size_t>(n) * col] += T3(k, j);
        h[static_cast<std::size_t>(col) + static_cast<std::size_t>(n) * col] += V[col];
      }
    }
    // Symmetric and antisymmetric blocks: basis (e_j +- e_{71-j}) / sqrt 2, j = 1..35.
    constexpr int kHalf = kN / 2;
    const int nb = kN * kHalf;
    std::vector<double> hs(static_cast<std::size_t>(nb) * nb, 0.0), ha(hs);
    for (int jb = 0; jb < kHalf; ++jb) {
      const int jm = kN - 1 - jb;
      for (int ib = 0; ib < kN; ++ib) {
        const int col = ib + kN * jb;
        for (int k = 0; k < kN; ++k) {
          hs[static_cast<std::size_t>(k + kN * jb) + static_cast<std::size_t>(nb) * col] += T1(k, ib);
          ha[static_cast<std::size_t>(k + kN * jb) + static_cast<std::size_t>(nb) * col] += T1(k, ib);
        }
        for (int kb = 0; kb < kHalf; ++kb) {
          const int km = kN - 1 - kb;
          const double pp = T3(kb, jb), pm = T3(kb, jm), mp = T3(km, jb), mm = T3(km, jm);
          hs[static_cast<std::size_t>(ib + kN * kb) + static_cast<std::size_t>(nb) * col] += 0.5 * (pp + pm + mp + mm);
          ha[static_cast<std::size_t>(ib + kN * kb) + static_cast<std::size_t>(nb) * col] += 0.5 * (pp - pm - mp + mm);
        }
        const double vavg = 0.5 * (V[ib + kN * jb] + V[ib + kN * jm]);
        hs[static_cast<std::size_t>(col) + static_cast<std::size_t>(nb) * col] += vavg;
        ha[static_cast<std::size_t>(col) + static_cast<std::size_t>(nb) * col] += vavg;
      }
    }
    std::printf("diagonalising 4900 x 4900 and two 2450 x 2450 blocks ...\n");
    std::fflush(stdout);
    const std::vector<double> full = eigenvalues_below(n, std::move(h), emax);
    const std::vector<double> sym = eigenvalues_below(nb, std::move(hs), emax);
    const std::vector<double> anti = eigenvalues_below(nb, std::move(ha), emax);
    std::vector<std::pair<double, const char*>> blocks;
    for (const double x : sym) blocks.push_back({x, "A1"});
    for (const double x : anti) blocks.push_back({x, "B2"});
    std::sort(blocks.begin(), blocks.end());

    std::printf("dense: %zu levels below %.0f cm-1 (%zu A1, %zu B2 in the blocks); table: %zu levels\n", full.size(),
                emax, sym.size(), anti.size(), table.levels.size());
    std::printf("    #   dense/cm-1          block  sym | table/cm-1          sym  table-dense/cm-1\n");
    bool ok = full.size() == table.levels.size() && blocks.size() == full.size();
    double worst = 0.0;
    for (std::size_t i = 0; i < std::max(full.size(), table.levels.size()); ++i) {
      const double fd = i < full.size() ? full[i] : NAN;
      const char* bs = i < blocks.size() ? blocks[i].second : "?";
      const double bv = i < blocks.size() ? blocks[i].first : NAN;
      const Level* lv = i < table.levels.size() ? &table.levels[i] : nullptr;
      const double diff = lv ? lv->energy - fd : NAN;
      const bool same_sym = lv && std::string_view(symmetry_name(lv->symmetry)) == bs;
      ok = ok && lv && std::fabs(diff) <= 1e-4 && same_sym;
      if (lv && std::isfinite(diff)) worst = std::fmax(worst, std::fabs(diff));
      std::printf("%5zu %16.6f %16.6f  %-3s | %16.6f  %-5s %10.2e%s\n", i + 1, fd, bv, bs, lv ? lv->energy : NAN,
                  lv ? symmetry_name(lv->symmetry) : "-", diff, same_sym ? "" : "  <- symmetry differs");
    }
    std::printf("largest |table - dense| = %.2e cm-1; %s\n", worst,
                ok ? "the table holds exactly the dense levels" : "MISMATCH");
    return ok ? 0 : 1;
  });
}
