// The labels of rotating water on a small grid: J = 0 through the rotational
// path equals the J = 0 rule, and the J = 1 levels of a Hamiltonian built here
// from angheg's blocks get their vibrational parents and J_KaKc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "angular/angheg.h"
#include "angular/block_arrays.h"
#include "assignment/normal_modes.h"
#include "assignment/rotation.h"
#include "assignment/tests/label_checks.h"
#include "common/col_major.h"
#include "lanczos/solver.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/block_hamiltonian.h"
#include "rovib/potential.h"

namespace wexla::assignment {
namespace {

constexpr double kLimitCm1 = 5000.0;    // the J = 1 blocks
constexpr double kJ0LimitCm1 = 8000.0;  // the J = 0 levels

std::string text(const Quanta& q) {
  return std::to_string(q.v1) + " " + std::to_string(q.v2) + " " + std::to_string(q.v3);
}

// Built on first use and then shared by the J = 0 run, the stretch states and RotatingBlock, so
// that their vectors and blocks all refer to the same grid. complete_bdata() runs before the basis
// is constructed.
const rovib::Basis& small_basis() {
  static const rovib::Basis basis = [] {
    complete_bdata();
    rovib::BasisParameters p;
    p.nr_primitive = 60;
    p.nr = 10;
    p.nx = 16;
    return rovib::Basis(p, rovib::Masses::water());
  }();
  return basis;
}

// One axis serves both distances: the callers set r1 = r2 from it, as the two bonds of water are
// equal.
RadialAxis axis_of(const rovib::Basis& b) { return {b.r(), b.t_r(), b.g()}; }

// The J = 0 levels of both blocks with their block vectors and full-grid vectors.
struct J0Run {
  // levels[l] and full[l] describe the same state as spectrum.levels[l]; the tests rely on this
  // common index.
  lanczos::Spectrum spectrum;
  std::vector<LevelVector> levels;
  std::vector<std::vector<double>> full;
  J0Run() {
    const rovib::Basis& basis = small_basis();
    rovib::BlockHamiltonian a1(basis, rovib::Block::a1), b2(basis, rovib::Block::b2);
    lanczos::Settings s;
    s.limit = kJ0LimitCm1 / kAutocm;
    spectrum = lanczos::solve_spectrum(a1, b2, s);
    for (const lanczos::Level& l : spectrum.levels) {
      // The solver numbers the blocks in the order they were passed, so 0 is a1 and 1 is b2.
      const rovib::Block block = l.block == 0 ? rovib::Block::a1 : rovib::Block::b2;
      levels.push_back({block, l.energy, l.vector});
      // The vector gets its full-grid length first, because unpack writes into it.
      full.emplace_back(basis.full_dim());
      basis.unpack(block, l.vector, full.back());
    }
  }
};

// The solver runs once, on the first call; both label tests then read the same levels and the same
// ground energy.
const J0Run& j0_run() {
  static const J0Run r;
  return r;
}

// The J = 0 stretch states of both blocks on the full radial grid, kept for a run to limit_cm1.
StretchSet full_grid_stretch(double limit_cm1) {
  const rovib::Basis& basis = small_basis();
  // The stretch states reach kStretchAboveCm1 beyond the levels' limit, and the sum is converted
  // from cm-1 to hartree before the call.
  return full_grid_stretch_states(
      symmetric_stretch_states(basis, water_surface(), (limit_cm1 + kStretchAboveCm1) / kAutocm), basis.nr());
}

// Labels the same J = 0 states twice, from the block vectors by assign_labels and from the
// unpacked full-grid vectors by assign_rotational_labels, and compares the results level by level.
TEST(RotationalLabels, JZeroThroughTheRotationalPathIsTheJZeroRule) {
  const rovib::Basis& basis = small_basis();
  const J0Run& r = j0_run();
  const std::vector<Label> want = assign_labels(basis, r.levels, kJ0LimitCm1 / kAutocm, water_surface());
  RotationalBlock block;
  block.j = 0;
  block.kmin = 0;
  block.r1 = block.r2 = axis_of(basis);
  // J = 0 has the single projection k = 0, so the basis's own angular matrix and potential make up
  // the whole block.
  block.blocks = {{0, basis.nx(), basis.t_x(), basis.v()}};
  std::vector<FullGridLevel> levels;
  for (std::size_t l = 0; l < r.levels.size(); ++l) levels.push_back({r.levels[l].energy, r.full[l]});
  const std::vector<RotationalLabel> got =
      assign_rotational_labels(block, full_grid_stretch(kJ0LimitCm1), levels, r.spectrum.lowest, kJ0LimitCm1 / kAutocm);
  ASSERT_EQ(got.size(), want.size());
  // Guards against a comparison that passes because there is next to nothing to compare.
  ASSERT_GE(got.size(), 10u);
  for (std::size_t l = 0; l < got.size(); ++l) {
    SCOPED_TRACE(text(want[l].quanta()));
    EXPECT_EQ(got[l].parent.quanta(), want[l].quanta());
    EXPECT_EQ(got[l].parent.reasons, want[l].reasons);
    // The weights are sums taken over different vector layouts, so they agree to rounding only,
    // while quanta and reasons must be equal exactly.
    EXPECT_NEAR(got[l].parent.weight, want[l].weight, 1e-12);
    EXPECT_NEAR(got[l].parent.weight2, want[l].weight2, 1e-12);
    EXPECT_EQ(got[l].ka, 0);
    EXPECT_EQ(got[l].kc, 0);
  }
}

// One (J, parity) block of the rotating molecule: per k the angular basis of
// angheg, on the full radial grid of the small basis; within block k
//   T(R1) + T(R2) + (g1 + g2) L2_k + g2 [J(J+1) - 2k^2] + V(R1, R2, x^(k)),
// between k + 1 and k -g2 cp(k) (and its transpose).
class RotatingBlock final : public lanczos::BlockOperator {
public:
  // Fills one angular matrix, one potential and one coupling matrix per k, from kmin_ to j. The
  // angheg arrays are local, so what apply() needs is copied out of them here.
  RotatingBlock(int j, int parity_flag) : j_(j) {
    const rovib::Basis& b = small_basis();
    nr_ = b.nr();
    n_ = b.nx();
    std::vector<double> xk(8 * n_), tk(kBlockMatricesSize), cp(kBlockMatricesSize), cm(kBlockMatricesSize);
    angheg(BlockPoints(xk), BlockMatrices(tk), BlockMatrices(cp), BlockMatrices(cm), j, parity_flag, n_);
    // k = 0 occurs only when j + parity_flag is even. For J = 1, flag 1 gives the blocks k = 0 and
    // 1, flag 0 only k = 1.
    kmin_ = (j + parity_flag) % 2 == 0 ? 0 : 1;
    const BlockPoints x(xk);
    const BlockMatrices t(tk), c(cp);
    const auto r = b.r();
    const rovib::RadauPotential water = rovib::radau_surface(rovib::Masses::water());
    for (int k = kmin_; k <= j; ++k) {
      std::vector<double> tkk(n_ * n_), v(static_cast<std::size_t>(nr_) * nr_ * n_), ck(n_ * n_);
      for (int a = 1; a <= n_; ++a)
        for (int a2 = 1; a2 <= n_; ++a2) {
          tkk[(a - 1) + n_ * (a2 - 1)] = t(k, a, a2);
          // Rows of cp(k) belong to k + 1 and columns to k. For k = j there is no block above; the
          // zero matrix is still stored so that cp_ keeps the index of t_ and v_.
          if (k < j) ck[(a - 1) + n_ * (a2 - 1)] = c(k, a, a2);
        }
      for (int i = 0; i < nr_; ++i)
        for (int i2 = 0; i2 <= i; ++i2)
          for (int a = 0; a < n_; ++a) {
            // The potential is capped at the basis's ceiling. It is evaluated for i2 <= i only and
            // mirrored, since exchanging the two equal bonds leaves it unchanged: 55 radial pairs
            // instead of 100 for 10 points.
            const double value = std::min(water(r[i], r[i2], x(k, a + 1)), b.ceiling());
            v[(static_cast<std::size_t>(i) * nr_ + i2) * n_ + a] = value;
            v[(static_cast<std::size_t>(i2) * nr_ + i) * n_ + a] = value;
          }
      t_.push_back(std::move(tkk));
      v_.push_back(std::move(v));
      cp_.push_back(std::move(ck));
    }
  }
  RotationalBlock block() const {
    RotationalBlock out;
    out.j = j_;
    out.kmin = kmin_;
    out.r1 = out.r2 = axis_of(small_basis());
    // The stored lists start at kmin_, so with kmin_ = 1 the block k = 1 is entry 0.
    for (int k = kmin_; k <= j_; ++k) out.blocks.push_back({k, n_, t_[k - kmin_], v_[k - kmin_]});
    return out;
  }
  int dim() const override { return static_cast<int>(t_.size()) * nr_ * nr_ * n_; }
  // Per element: two radial sums of nr_ terms, up to three angular sums of n_ terms (own k and
  // both neighbours) and the diagonal, each term a multiplication and an addition. With nr_ = 10
  // and n_ = 16 that is 2 (20 + 48 + 4) = 144.
  double flops() const override { return 2.0 * dim() * (2 * nr_ + 3 * n_ + 4); }
  // Overwrites out element by element while still reading in, so the two must not overlap. The
  // index runs over k slowest, then R1, R2, and the angle fastest. The thread team is not used.
  void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam&) override {
    const rovib::Basis& b = small_basis();
    const ColMajorView tr(b.t_r(), nr_);
    const auto g = b.g();
    const std::size_t part = static_cast<std::size_t>(nr_) * nr_ * n_;
    const double jj = static_cast<double>(j_) * (j_ + 1);
    for (std::size_t kb = 0; kb < t_.size(); ++kb) {
      const int k = kmin_ + static_cast<int>(kb);
      const double* psi = in.data() + kb * part;
      const ColMajorView tk(std::span<const double>(t_[kb]), n_);
      for (int i = 0; i < nr_; ++i)
        for (int i2 = 0; i2 < nr_; ++i2)
          for (int a = 0; a < n_; ++a) {
            const std::size_t p = (static_cast<std::size_t>(i) * nr_ + i2) * n_ + a;
            double x = 0, y = 0, z = 0;
            for (int q = 0; q < nr_; ++q)
              x += tr(i + 1, q + 1) * psi[(static_cast<std::size_t>(q) * nr_ + i2) * n_ + a];
            for (int q = 0; q < nr_; ++q)
              y += tr(i2 + 1, q + 1) * psi[(static_cast<std::size_t>(i) * nr_ + q) * n_ + a];
            for (int q = 0; q < n_; ++q) z += tk(a + 1, q + 1) * psi[(static_cast<std::size_t>(i) * nr_ + i2) * n_ + q];
            // x and y are the kinetic sums along R1 and R2, z the angular one. For J = 1 the
            // centrifugal factor jj - 2k^2 is 2 at k = 0 and 0 at k = 1.
            double h = x + y + (g[i] + g[i2]) * z + (g[i2] * (jj - 2.0 * k * k) + v_[kb][p]) * psi[p];
            // -g2 cp(k) from block k - 1 (below), -g2 cp(k)^T from block k + 1 (above).
            if (kb > 0) {
              const ColMajorView c(std::span<const double>(cp_[kb - 1]), n_);
              // p - a is the first angular point of this radial pair, so lower holds the same R1,
              // R2 in block k - 1.
              const double* lower = in.data() + (kb - 1) * part + (p - a);
              for (int q = 0; q < n_; ++q) h -= g[i2] * c(a + 1, q + 1) * lower[q];
            }
            if (kb + 1 < t_.size()) {
              const ColMajorView c(std::span<const double>(cp_[kb]), n_);
              const double* upper = in.data() + (kb + 1) * part + (p - a);
              // The swapped indices apply the transpose of the matrix that block k + 1 uses
              // towards k, which keeps the operator symmetric, as Lanczos iteration requires.
              for (int q = 0; q < n_; ++q) h -= g[i2] * c(q + 1, a + 1) * upper[q];
            }
            out[kb * part + p] = h;
          }
    }
  }

private:
  int j_, kmin_ = 0, nr_ = 0, n_ = 0;
  // Each list is indexed by k - kmin_; the matrices in t_ and cp_ are n_ by n_, column-major.
  std::vector<std::vector<double>> t_, v_, cp_;
};

// Fills the solver's second block argument. Having dimension 0 it contributes no levels, so the
// test can take every level of the spectrum as one of the rotating block.
class NoBlock final : public lanczos::BlockOperator {
public:
  int dim() const override { return 0; }
  void apply(std::span<const double>, std::span<double>, parallel::ThreadTeam&) override {}
  double flops() const override { return 0.0; }
};

struct Expected {
  Quanta parent;
  int ka, kc;
  const char* symmetry;
};

// Both parity blocks of J = 1 to 5000 cm-1 above the J = 0 ground level: each
// vibrational state's rotational stack (1_01 and 1_11 in one block, 1_10 in
// the other), the C2v(M) symmetry from the exchange character (-1)^(v3 + Ka +
// Kc) and the parity (-1)^Kc; the ground state's terms those observed for
// water to 0.1 cm-1 (23.79, 37.14, 42.37).
TEST(RotationalLabels, TheJOneLevels) {
  const StretchSet stretch = full_grid_stretch(kLimitCm1);
  // Terms count from the J = 0 ground level. The lowest J = 1 level already lies 23.79 cm-1 above
  // it, so the block's own lowest energy would shift them all.
  const double reference = j0_run().spectrum.lowest;
  // b1, b2 and b3 are states with one, two and three bend quanta and a1 is 0 0 1; the quoted B1,
  // B2, A1 and A2 in the table are symmetries.
  const Quanta g{0, 0, 0}, b1{0, 1, 0}, b2{0, 2, 0}, s1{1, 0, 0}, a1{0, 0, 1}, b3{0, 3, 0};
  // clang-format off
  const struct { int parity_flag; std::vector<Expected> levels; std::vector<double> terms; } blocks[] = {
      {1, {{g, 0, 1, "B1"},  {g, 1, 1, "A2"},  {b1, 0, 1, "B1"}, {b1, 1, 1, "A2"}, {b2, 0, 1, "B1"}, {b2, 1, 1, "A2"},
           {s1, 0, 1, "B1"}, {s1, 1, 1, "A2"}, {a1, 0, 1, "A2"}, {a1, 1, 1, "B1"}, {b3, 0, 1, "B1"}, {b3, 1, 1, "A2"}},
       {23.79, 37.14}},
      {0, {{g, 1, 0, "B2"},  {b1, 1, 0, "B2"}, {b2, 1, 0, "B2"}, {s1, 1, 0, "B2"}, {a1, 1, 0, "A1"}, {b3, 1, 0, "B2"}},
       {42.37}},
  };
  // clang-format on
  for (const auto& c : blocks) {
    SCOPED_TRACE(c.parity_flag);
    RotatingBlock h(1, c.parity_flag);
    NoBlock none;
    lanczos::Settings s;
    s.limit = kLimitCm1 / kAutocm;
    const lanczos::Spectrum spectrum = lanczos::solve_spectrum(h, none, s);
    ASSERT_TRUE(spectrum.converged());
    std::vector<FullGridLevel> levels;
    for (const lanczos::Level& l : spectrum.levels) levels.push_back({l.energy, l.vector});
    const RotationalBlock block = h.block();
    const std::vector<RotationalLabel> labels =
        assign_rotational_labels(block, stretch, levels, reference, kLimitCm1 / kAutocm);
    ASSERT_EQ(labels.size(), c.levels.size());
    for (std::size_t l = 0; l < labels.size(); ++l) {
      const RotationalLabel& got = labels[l];
      // The expected rows stand in ascending energy and are matched by position, so a swapped pair
      // of levels fails here.
      const Expected& want = c.levels[l];
      SCOPED_TRACE(text(want.parent) + " 1_" + std::to_string(want.ka) + std::to_string(want.kc));
      EXPECT_EQ(got.parent.quanta(), want.parent);
      EXPECT_EQ(got.ka, want.ka);
      EXPECT_EQ(got.kc, want.kc);
      EXPECT_FALSE(got.parent.uncertain()) << reason_text(got.parent.reasons, " ");
      EXPECT_GT(got.parent.weight, 0.9);
      // For example 0 0 0 1_01 has exchange (-1)^(0 + 0 + 1) = -1 and parity -1, hence B1; one
      // quantum of v3 turns the exchange to +1, hence A2.
      EXPECT_STREQ(c2v_symmetry(exchange_character(got.parent.quanta(), got.ka, got.kc), block.parity()),
                   want.symmetry);
    }
    // Only the ground state's terms are listed, and they are the first levels of each block, so
    // the index l serves both lists.
    for (std::size_t l = 0; l < c.terms.size(); ++l)
      EXPECT_NEAR((levels[l].energy - reference) * kAutocm, c.terms[l], 0.1) << l;
  }
}

// The asymmetric-top order of the rotational labels in each parity block.
TEST(RotationalLabels, PairsInAscendingKaMinusKc) {
  using P = std::vector<std::pair<int, int>>;
  // clang-format off
  const struct { int j, parity; P pairs; } cases[] = {
      {0, 1, {{0, 0}}},
      {0, -1, {}},
      {1, -1, {{0, 1}, {1, 1}}},
      {1, 1, {{1, 0}}},
      {2, 1, {{0, 2}, {1, 2}, {2, 0}}},
      {2, -1, {{1, 1}, {2, 1}}},
      {3, -1, {{0, 3}, {1, 3}, {2, 1}, {3, 1}}},
      {3, 1, {{1, 2}, {2, 2}, {3, 0}}},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(rotational_pairs(c.j, c.parity), c.pairs) << c.j << " " << c.parity;
}

}  // namespace
}  // namespace wexla::assignment
