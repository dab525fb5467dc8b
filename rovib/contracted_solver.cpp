#include "rovib/contracted_solver.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

#include "dvr/tql.h"
#include "parallel/fixed_sum.h"
#include "rovib/constant_operator.h"
#include "rovib/projection_hamiltonian.h"
#include "rovib/rotational_hamiltonian.h"

// The residual's chunk lambdas return SumLanes by value, inline in this file
// only (fixed_sum.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace wexla::rovib {
namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The dense matrices go to tql multiplied by 2^16 (exact): tql leaves a row
// alone when the squares of its elements left of the sub-diagonal sum to
// <= 1e-20, so couplings of 1e-10 hartree would otherwise be dropped.
constexpr double kScale = 65536.0;

// Eigenvalues of the overlap of the Ritz vectors below this are nearly
// parallel combinations: dropped.
constexpr double kOverlapFloor = 1e-10;

// All eigenpairs of the symmetric n x n matrix a (column-major, lower
// triangle read), scaled by kScale around the call: values ascending into
// `values`, the vectors over a.
void eigen(std::vector<double>& a, int n, std::vector<double>& values) {
  values.assign(at(n), 0.0);
  if (n == 0) return;
  for (double& x : a) x = x * kScale;
  std::vector<double> work(at(n));
  tql(n, n, a, values, work);
  for (double& v : values) v = v / kScale;
}

// ||w - e v||, the sum of squares in the fixed partition.
double residual_norm(std::span<const double> w, std::span<const double> v, double e, parallel::ThreadTeam& team,
                     std::vector<double>& sums) {
  const std::size_t n = w.size();
  sums.resize(parallel::chunk_count(n));
  const parallel::SumLanes ev = parallel::splat(e);
  const double ss = parallel::fixed_sum(team, n, sums, [&](std::size_t begin, std::size_t end) {
    return parallel::chunk_sum(
        begin, end,
        [&](std::size_t i) {
          const parallel::SumLanes t = parallel::load_lanes(w.data() + i) - ev * parallel::load_lanes(v.data() + i);
          return t * t;
        },
        [&](std::size_t i) {
          const double t = w[i] - e * v[i];
          return t * t;
        });
  });
  return std::sqrt(ss);
}

// The Rayleigh-Ritz basis of the span of the Ritz vectors phi of block k of
// op (see the header), the states up to `top`.
ProjectionStates rayleigh_ritz(ProjectionHamiltonian& op, const VectorSet& phi, double top,
                               parallel::ThreadTeam& team) {
  const int m = phi.count(), dim = phi.dim();
  VectorSet w(dim, m);
  for (int f = 0; f < m; ++f) op.apply(phi.vector(f), w.vector(f), team);
  std::vector<double> s(at(m) * m), a(at(m) * m);
  inner_products(phi, phi, s, team);
  inner_products(phi, w, a, team);
  std::vector<double> sv;
  eigen(s, m, sv);
  // X = V s^{-1/2} over the eigenvalues above the floor (the last r, ascending).
  int first = 0;
  while (first < m && !(sv[at(first)] > kOverlapFloor)) ++first;
  const int r = m - first;
  std::vector<double> x(at(m) * r);
  for (int c = 0; c < r; ++c) {
    const double scale = 1.0 / std::sqrt(sv[at(first + c)]);
    for (int i = 0; i < m; ++i) x[i + at(m) * c] = s[i + at(m) * (first + c)] * scale;
  }
  // X^T A X: ax = A X, then xax(p, q) = sum_i x(i, p) ax(i, q), i ascending.
  std::vector<double> ax(at(m) * r, 0.0), xax(at(r) * r, 0.0);
  for (int q = 0; q < r; ++q)
    for (int i = 0; i < m; ++i) {
      double sum = 0.0;
      for (int j = 0; j < m; ++j) sum = sum + a[i + at(m) * j] * x[j + at(m) * q];
      ax[i + at(m) * q] = sum;
    }
  for (int q = 0; q < r; ++q)
    for (int p = q; p < r; ++p) {
      double sum = 0.0;
      for (int i = 0; i < m; ++i) sum = sum + x[i + at(m) * p] * ax[i + at(m) * q];
      xax[p + at(r) * q] = sum;
    }
  std::vector<double> e;
  eigen(xax, r, e);
  int keep = 0;
  while (keep < r && e[at(keep)] <= top) ++keep;
  // M = X U over the kept states.
  std::vector<double> mix(at(m) * keep);
  for (int c = 0; c < keep; ++c)
    for (int i = 0; i < m; ++i) {
      double sum = 0.0;
      for (int p = 0; p < r; ++p) sum = sum + x[i + at(m) * p] * xax[p + at(r) * c];
      mix[i + at(m) * c] = sum;
    }
  ProjectionStates out;
  out.k = op.k();
  out.jj = op.jj();
  out.energies.assign(e.begin(), e.begin() + keep);
  out.vectors = VectorSet(dim, keep);
  combine(phi, mix, keep, out.vectors, team);
  VectorSet hw(dim, keep);
  combine(w, mix, keep, hw, team);
  std::vector<double> sums;
  for (int f = 0; f < keep; ++f)
    out.residuals.push_back(residual_norm(hw.vector(f), out.vectors.vector(f), out.energies[at(f)], team, sums));
  return out;
}

// w_f(i, j, a) = g2_j sum_{a'} up(a, a') v_f(i, j, a'), a' ascending, for
// every vector of v: the coupling of block k + 1 <- k without its sign.
void couple(const RotationalBasis& basis, std::span<const double> up, const VectorSet& v, VectorSet& w,
            parallel::ThreadTeam& team) {
  const int nr1 = basis.nr1(), nr2 = basis.nr2(), n = basis.n();
  const auto g2 = basis.g2();
  auto piece = [&](int f) {
    const auto from = v.vector(f);
    const auto to = w.vector(f);
    std::vector<double> q(at(n));
    for (int i = 0; i < nr1; ++i)
      for (int j = 0; j < nr2; ++j) {
        const std::size_t cell = (at(i) * nr2 + j) * n;
        std::fill(q.begin(), q.end(), 0.0);
        for (int ap = 0; ap < n; ++ap) {
          const double x = from[cell + ap];
          const double* col = up.data() + at(n) * ap;
          for (int a = 0; a < n; ++a) q[at(a)] = q[at(a)] + col[a] * x;
        }
        for (int a = 0; a < n; ++a) to[cell + a] = g2[j] * q[at(a)];
      }
  };
  team.run(piece, v.count());
}

// w_f(i, j, a) = g2_j v_f(i, j, a).
void weigh_g2(const RotationalBasis& basis, const VectorSet& v, VectorSet& w) {
  const int nr1 = basis.nr1(), nr2 = basis.nr2(), n = basis.n();
  for (int f = 0; f < v.count(); ++f)
    for (int i = 0; i < nr1; ++i)
      for (int j = 0; j < nr2; ++j)
        for (int a = 0; a < n; ++a) {
          const std::size_t e = (at(i) * nr2 + j) * n + a;
          w.vector(f)[e] = basis.g2()[j] * v.vector(f)[e];
        }
}

}  // namespace

std::vector<ProjectionStates> solve_projections(const RotationalBasis& basis, std::span<const int> ks,
                                                std::span<const double> jj, double reference, double top,
                                                lanczos::Settings settings, std::vector<lanczos::BlockRun>* runs) {
  assert(jj.size() == ks.size());
  ConstantOperator ground(reference);
  std::vector<std::unique_ptr<ProjectionHamiltonian>> ops;
  std::vector<lanczos::Block> blocks = {{&ground, 1, true}};
  for (std::size_t b = 0; b < ks.size(); ++b) {
    ops.push_back(std::make_unique<ProjectionHamiltonian>(basis, ks[b], jj[b]));
    blocks.push_back({ops.back().get(), static_cast<std::uint64_t>(b + 2), false});
  }
  settings.limit = top - reference;
  settings.vectors = true;
  const lanczos::Spectrum spectrum = lanczos::solve_spectrum(blocks, settings);
  if (runs) *runs = spectrum.runs;

  parallel::ThreadTeam team(settings.threads);
  std::vector<ProjectionStates> out;
  for (std::size_t b = 0; b < ks.size(); ++b) {
    const int block = static_cast<int>(b + 1);
    int m = 0;
    for (const lanczos::Level& l : spectrum.levels) m += l.block == block ? 1 : 0;
    VectorSet phi(basis.block_dim(), m);
    int f = 0;
    for (const lanczos::Level& l : spectrum.levels)
      if (l.block == block) {
        std::copy(l.vector.begin(), l.vector.end(), phi.vector(f).begin());
        ++f;
      }
    out.push_back(rayleigh_ritz(*ops[b], phi, top, team));
  }
  return out;
}

ContractedLevels contracted_levels(const RotationalBasis& basis, std::span<const ProjectionStates> states, double limit,
                                   double top, int block, parallel::ThreadTeam& team) {
  const int J = basis.J(), kmin = basis.kmin(), nk = basis.blocks(), dim_k = basis.block_dim();
  assert(static_cast<int>(states.size()) == nk);
  const double jj = static_cast<double>(J * (J + 1));
  ContractedLevels out;
  Clock::time_point t0 = Clock::now();

  // The diagonal blocks and the states taken.
  std::vector<std::vector<double>> g2(at(nk));  // Phi^T g2 Phi where jj differs
  std::vector<std::vector<int>> taken(at(nk));
  std::vector<int> offset(at(nk) + 1, 0);
  for (int b = 0; b < nk; ++b) {
    const ProjectionStates& st = states[at(b)];
    assert(st.k == kmin + b && st.vectors.dim() == dim_k);
    const int m = st.count();
    const double shift = jj - st.jj;
    if (shift != 0.0) {
      VectorSet weighted(dim_k, m);
      weigh_g2(basis, st.vectors, weighted);
      g2[at(b)].resize(at(m) * m);
      inner_products(st.vectors, weighted, g2[at(b)], team);
    }
    for (int f = 0; f < m; ++f) {
      const double diagonal = st.energies[at(f)] + (shift != 0.0 ? shift * g2[at(b)][f + at(m) * f] : 0.0);
      if (diagonal <= top) taken[at(b)].push_back(f);
    }
    offset[at(b) + 1] = offset[at(b)] + static_cast<int>(taken[at(b)].size());
    out.per_k.push_back(static_cast<int>(taken[at(b)].size()));
  }
  const int N = offset[at(nk)];
  out.states = N;
  std::vector<double> h(at(N) * N, 0.0);
  for (int b = 0; b < nk; ++b) {
    const ProjectionStates& st = states[at(b)];
    const int m = st.count();
    const double shift = jj - st.jj;
    const std::vector<int>& t = taken[at(b)];
    for (std::size_t q = 0; q < t.size(); ++q)
      for (std::size_t p = q; p < t.size(); ++p) {
        double value = p == q ? st.energies[at(t[q])] : 0.0;
        if (shift != 0.0) value = value + shift * g2[at(b)][t[p] + at(m) * t[q]];
        h[offset[at(b)] + p + at(N) * (offset[at(b)] + q)] = value;
      }
  }
  for (int b = 0; b + 1 < nk; ++b) {
    const ProjectionStates& lower = states[at(b)];
    const ProjectionStates& upper = states[at(b) + 1];
    VectorSet w(dim_k, lower.count());
    couple(basis, basis.angular().up(kmin + b), lower.vectors, w, team);
    std::vector<double> c(at(upper.count()) * lower.count());
    inner_products(upper.vectors, w, c, team);
    const std::vector<int>&tl = taken[at(b)], &tu = taken[at(b) + 1];
    for (std::size_t q = 0; q < tl.size(); ++q)
      for (std::size_t p = 0; p < tu.size(); ++p)
        h[offset[at(b) + 1] + p + at(N) * (offset[at(b)] + q)] = -c[tu[p] + at(upper.count()) * tl[q]];
  }
  out.seconds_matrix = since(t0);

  t0 = Clock::now();
  std::vector<double> values;
  eigen(h, N, values);
  int L = 0;
  while (L < N && values[at(L)] <= limit) ++L;
  out.seconds_eigen = since(t0);

  t0 = Clock::now();
  out.levels.resize(at(L));
  for (int l = 0; l < L; ++l) {
    lanczos::Level& level = out.levels[at(l)];
    level.block = block;
    level.energy = values[at(l)];
    level.copies = 1;
    level.vector.assign(at(basis.dim()), 0.0);
  }
  for (int b = 0; b < nk && L > 0; ++b) {
    const ProjectionStates& st = states[at(b)];
    const int m = st.count();
    std::vector<double> c(at(m) * L, 0.0);
    const std::vector<int>& t = taken[at(b)];
    for (int l = 0; l < L; ++l)
      for (std::size_t p = 0; p < t.size(); ++p) c[t[p] + at(m) * l] = h[offset[at(b)] + p + at(N) * l];
    VectorSet y(dim_k, L);
    combine(st.vectors, c, L, y, team);
    for (int l = 0; l < L; ++l)
      std::copy(y.vector(l).begin(), y.vector(l).end(), out.levels[at(l)].vector.begin() + at(b) * dim_k);
  }
  out.seconds_vectors = since(t0);

  t0 = Clock::now();
  RotationalHamiltonian op(basis);
  std::vector<double> hy(at(basis.dim())), sums;
  for (lanczos::Level& level : out.levels) {
    op.apply(level.vector, hy, team);
    level.bound = residual_norm(hy, level.vector, level.energy, team, sums);
  }
  out.seconds_bounds = since(t0);
  return out;
}

}  // namespace wexla::rovib
