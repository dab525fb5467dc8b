/*
 * Builds zero-order products, each a stretch state times a bend state, and measures how much of a
 * wavefunction lies on them. The radial pair problem is solved at one fixed angle for each
 * symmetry block, and the kept states get polyad labels from their content in local-state
 * products. Each stretch state then averages the angular problem over its own density, which gives
 * it a private set of bend states. Projecting a wavefunction first on the stretch and then on the
 * bend yields the weights. The stretch vectors, the rows of the angular data and the wavefunction
 * must all use the same order of radial points.
 */
#include "assignment/zero_order.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "assignment/hungarian.h"
#include "common/col_major.h"
#include "common/product_grid.h"
#include "dvr/tql.h"

namespace wexla::assignment {
namespace {

// Places in polyad N of a block whose states have v3 of parity p.
int capacity(int n, int p) { return p == 0 ? n / 2 + 1 : (n + 1) / 2; }

// The radial indices (i, j) of each pair of a block, in the block's order.
struct Pairs {
  // Zero-based, whereas ColMajorView is indexed from 1, hence the + 1 wherever a pair addresses a
  // view.
  std::vector<int> i, j;
};

// A1 takes j <= i and B2 takes j < i, since an antisymmetric function has no diagonal part. For nr
// = 3, A1 gives (0,0), (1,0), (1,1), (2,0), (2,1), (2,2) and B2 gives (1,0), (2,0), (2,1).
Pairs pairs_of(rovib::Block block, int nr) {
  Pairs p;
  for (int i = 0; i < nr; ++i) {
    const int top = block == rovib::Block::a1 ? i : i - 1;
    for (int j = 0; j <= top; ++j) {
      // A position in these lists is also the position in every block vector, so the loops must
      // run in the order of rovib::pair_index.
      assert(rovib::pair_index(block, i, j) == p.i.size());
      p.i.push_back(i);
      p.j.push_back(j);
    }
  }
  return p;
}

// The polyads of the kept states of one block (steps 2 and 3 of the rule).
void label_polyads(int nr, rovib::Block block, const Pairs& pairs, std::span<const double> local, StretchSet& set) {
  const int parity = block == rovib::Block::a1 ? 0 : 1;
  const double sign = block == rovib::Block::a1 ? 1.0 : -1.0;
  const ColMajorView u(local, nr);
  // Populations P_N(s), N = 0..nr-1, at N + nr s.
  std::vector<double> population(static_cast<std::size_t>(nr) * set.count);
  std::vector<double> phi(static_cast<std::size_t>(nr) * nr), a(phi.size()), c(phi.size());
  const ColMajorView full(std::span<double>(phi), nr), av(std::span<double>(a), nr), cv(std::span<double>(c), nr);
  for (int s = 0; s < set.count; ++s) {
    const double* vec = set.vectors.data() + static_cast<std::size_t>(set.points) * s;
    for (int p = 0; p < set.points; ++p) {
      const int i = pairs.i[p] + 1, j = pairs.j[p] + 1;
      if (i == j) {
        full(i, i) = vec[p];
      } else {
        // A pair function is (|ij> + sign |ji>) / sqrt2, so the two entries together carry vec[p]
        // squared and the norm is kept.
        full(i, j) = vec[p] * rovib::kInvSqrt2;
        full(j, i) = sign * (vec[p] * rovib::kInvSqrt2);
      }
    }
    if (parity == 1)
      for (int i = 1; i <= nr; ++i) full(i, i) = 0.0;
    // Both coordinates are expanded in the same local states, so cv(m + 1, n + 1) is the amplitude
    // of the product with m quanta in one and n in the other.
    local_product_coefficients(ColMajorView(std::span<const double>(phi), nr), u, u, av, cv);
    // Products with nr or more quanta in total are left out, so the populations of a state can add
    // up to less than 1.
    for (int quanta = 0; quanta < nr; ++quanta) {
      double sum = 0.0;
      for (int m = 0; m <= quanta; ++m) {
        // For quanta = 2 this runs over cv(1, 3), cv(2, 2) and cv(3, 1).
        const double x = cv(m + 1, quanta - m + 1);
        sum = sum + x * x;
      }
      population[static_cast<std::size_t>(nr) * s + quanta] = sum;
    }
  }
  // The slots (N, 1..cap(N)) and the assignment of largest total population.
  std::vector<int> slot_polyad;
  // Each polyad offers as many slots as it has states of this parity: for nr = 4 the list is 0, 1,
  // 2, 2, 3, 3 in A1 and 1, 2, 3, 3 in B2.
  for (int quanta = 0; quanta < nr; ++quanta)
    for (int k = 0; k < capacity(quanta, parity); ++k) slot_polyad.push_back(quanta);
  const int slots = static_cast<int>(slot_polyad.size());
  std::vector<double> w(static_cast<std::size_t>(set.count) * slots);
  // Slots of one polyad have identical columns, so which of them a state gets is arbitrary; only
  // the polyad is used afterwards.
  for (int q = 0; q < slots; ++q)
    for (int s = 0; s < set.count; ++s)
      w[static_cast<std::size_t>(q) * set.count + s] = population[static_cast<std::size_t>(nr) * s + slot_polyad[q]];
  const std::vector<int> slot = max_weight_assignment(w, set.count, slots);

  std::vector<int> polyad(set.count, -1), members(nr, 0);
  for (int s = 0; s < set.count; ++s) {
    // There can be more states than slots; a state without one keeps polyad -1 and stays
    // unlabelled.
    if (slot[s] < 0) continue;
    polyad[s] = slot_polyad[slot[s]];
    ++members[polyad[s]];
  }
  set.complete_to = -1;
  // Stops at the first polyad that is not full, even if a later one is. Polyad 0 has no place in
  // B2 and so counts as complete there, even with no states kept.
  for (int quanta = 0; quanta < nr && members[quanta] == capacity(quanta, parity); ++quanta) set.complete_to = quanta;
  // Within a complete polyad, ascending energy (the states are in that order):
  // v3 = p, p + 2, ...
  std::vector<int> rank(nr, 0);
  set.v1.assign(set.count, -1);
  set.v3.assign(set.count, -1);
  set.population.assign(set.count, 0.0);
  for (int s = 0; s < set.count; ++s) {
    if (polyad[s] < 0) continue;
    // Set before the completeness test, so a state in an incomplete polyad has a population but
    // keeps v1 = v3 = -1.
    set.population[s] = population[static_cast<std::size_t>(nr) * s + polyad[s]];
    if (polyad[s] > set.complete_to) continue;
    // In A1 the three states of polyad 4 get v3 = 0, 2, 4 and v1 = 4, 2, 0; in B2 its two states
    // get v3 = 1, 3 and v1 = 3, 1. A complete polyad holds exactly its capacity, so v1 cannot go
    // negative.
    set.v3[s] = parity + 2 * rank[polyad[s]]++;
    set.v1[s] = polyad[s] - set.v3[s];
  }
}

}  // namespace

Surface surface_of(const rovib::Masses& masses) {
  return {rovib::radau_surface(masses), rovib::radau_equilibrium(masses)};
}

std::array<StretchSet, 2> symmetric_stretch_states(const rovib::Basis& basis, const Surface& surface, double above) {
  return symmetric_stretch_states({basis.r(), basis.t_r(), basis.g()}, basis.ceiling(), surface, above);
}

// Element 0 of the result is A1 and element 1 is B2. The cutoff is measured from the lowest A1
// energy and applies to both blocks.
std::array<StretchSet, 2> symmetric_stretch_states(const RadialAxis& axis, double ceiling, const Surface& surface,
                                                   double above) {
  const int nr = axis.size();
  const auto r = axis.points;
  const ColMajorView t(axis.kinetic, nr);
  const double r_e = surface.equilibrium.R1, x_e = surface.equilibrium.cR;
  const auto capped = [ceiling](double v) { return v > ceiling ? ceiling : v; };

  // V(R1, R2, x_e), evaluated for i >= j and mirrored.
  std::vector<double> vs(static_cast<std::size_t>(nr) * nr);
  const ColMajorView v(std::span<double>(vs), nr);
  for (int i = 1; i <= nr; ++i) {
    for (int j = 1; j <= i; ++j) {
      v(i, j) = capped(surface.potential(r[i - 1], r[j - 1], x_e));
      v(j, i) = v(i, j);
    }
  }
  // The local states: T(R) + V(R, R_e, x_e).
  std::vector<double> local(static_cast<std::size_t>(nr) * nr), local_e(nr), work(nr);
  const ColMajorView lv(std::span<double>(local), nr);
  for (int k = 1; k <= nr; ++k) {
    for (int i = k; i <= nr; ++i) lv(i, k) = t(i, k);
    lv(k, k) = lv(k, k) + capped(surface.potential(r[k - 1], r_e, x_e));
  }
  // The eigenvectors replace the matrix, in ascending energy, so column m + 1 is the local state
  // with m quanta that label_polyads counts on.
  tql(nr, nr, local, local_e, work);

  std::array<StretchSet, 2> sets;
  double top = 0.0;
  for (const rovib::Block block : {rovib::Block::a1, rovib::Block::b2}) {
    const Pairs pairs = pairs_of(block, nr);
    const int n = static_cast<int>(pairs.i.size());
    const double sign = block == rovib::Block::a1 ? 1.0 : -1.0;
    // H_s in the pair basis, lower triangle: for pairs (i, j), (k, l)
    // <ij|H|kl> + sign <ij|H|lk> on the full grid, times 1/sqrt2 for one
    // diagonal pair and 1/2 for two (|ii> counts twice in |ii> + |ii>).
    std::vector<double> h(static_cast<std::size_t>(n) * n), e(n), scratch(n);
    const ColMajorView hv(std::span<double>(h), n);
    const auto full = [&](int i, int j, int k, int l) {
      const double a = j == l ? t(i, k) : 0.0;
      const double b = i == k ? t(j, l) : 0.0;
      return i == k && j == l ? (a + b) + v(i, j) : a + b;
    };
    for (int q = 0; q < n; ++q) {
      const int k = pairs.i[q] + 1, l = pairs.j[q] + 1;
      for (int p = q; p < n; ++p) {
        const int i = pairs.i[p] + 1, j = pairs.j[p] + 1;
        double x = full(i, j, k, l) + sign * full(i, j, l, k);
        // With two diagonal pairs both terms of x are the same element, so x is twice <ii|H|kk>
        // and the half restores it.
        if (i == j && k == l) {
          x = x * 0.5;
        } else if (i == j || k == l) {
          x = x * rovib::kInvSqrt2;
        }
        hv(p + 1, q + 1) = x;
      }
    }
    tql(n, n, h, e, scratch);
    // A1 has to come first in the loop: B2 reuses this threshold and may keep no state at all.
    if (block == rovib::Block::a1) top = e[0] + above;
    int count = 0;
    while (count < n && e[count] <= top) ++count;

    StretchSet& set = sets[block == rovib::Block::a1 ? 0 : 1];
    set.points = n;
    set.count = count;
    // The eigenvectors are the columns of h, so the kept states are its first n * count numbers.
    set.vectors.assign(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(n) * count);
    set.energy.assign(e.begin(), e.begin() + count);
    set.kinetic.resize(count);
    for (int s = 0; s < count; ++s) {
      const double* vec = set.vectors.data() + static_cast<std::size_t>(n) * s;
      double potential = 0.0;
      // The potential is diagonal in the pair basis and symmetric in i and j, so one value per
      // pair is enough. It is taken out of the energy because bend_states brings in the potential
      // again, averaged at each angle.
      for (int p = 0; p < n; ++p) potential = potential + vec[p] * vec[p] * v(pairs.i[p] + 1, pairs.j[p] + 1);
      set.kinetic[s] = set.energy[s] - potential;
    }
    // Needs points, count and vectors already filled, and the states in ascending energy.
    label_polyads(nr, block, pairs, local, set);
  }
  return sets;
}

// Unfolds the pair vectors onto all nr * nr radial points, with the first index running slowest.
// Labels are carried over from the blocks, not worked out again.
StretchSet full_grid_stretch_states(const std::array<StretchSet, 2>& blocks, int nr) {
  const int n = nr * nr;
  StretchSet set;
  set.points = n;
  set.count = blocks[0].count + blocks[1].count;
  // A merged polyad is complete only if both of its parities are: 10 in A1 and 9 in B2 give 9.
  set.complete_to = std::min(blocks[0].complete_to, blocks[1].complete_to);
  set.vectors.assign(static_cast<std::size_t>(n) * set.count, 0.0);
  // Merged in ascending energy, A1 first on a tie.
  int a = 0, b = 0;
  for (int s = 0; s < set.count; ++s) {
    // The test on b comes first so that no energy is read past the end of B2; once A1 runs out,
    // the bracket is false and B2 is taken.
    const bool take_a1 = b >= blocks[1].count || (a < blocks[0].count && blocks[0].energy[a] <= blocks[1].energy[b]);
    const int parity = take_a1 ? 0 : 1;
    const StretchSet& from = blocks[parity];
    const int t = take_a1 ? a++ : b++;
    set.energy.push_back(from.energy[t]);
    set.kinetic.push_back(from.kinetic[t]);
    set.v1.push_back(from.v1[t]);
    set.v3.push_back(from.v3[t]);
    set.population.push_back(from.population[t]);
    const Pairs pairs = pairs_of(take_a1 ? rovib::Block::a1 : rovib::Block::b2, nr);
    const double sign = take_a1 ? 1.0 : -1.0;
    const double* in = from.vectors.data() + static_cast<std::size_t>(from.points) * t;
    double* out = set.vectors.data() + static_cast<std::size_t>(n) * s;
    for (std::size_t p = 0; p < pairs.i.size(); ++p) {
      const int i = pairs.i[p], j = pairs.j[p];
      if (i == j) {
        out[i * nr + i] = in[p];
      } else {
        out[i * nr + j] = in[p] * rovib::kInvSqrt2;
        out[j * nr + i] = sign * (in[p] * rovib::kInvSqrt2);
      }
    }
  }
  return set;
}

// Row p holds the nx angles of pair p. These rows fit the block stretch sets, not the merged set
// on nr * nr points.
PairGrid pair_grid(const rovib::Basis& basis, rovib::Block block) {
  const int nx = basis.nx();
  const Pairs pairs = pairs_of(block, basis.nr());
  const auto g = basis.g();
  const ProductGridView v(basis.v(), basis.full_grid());
  PairGrid grid;
  grid.gsum.resize(pairs.i.size());
  grid.v.resize(pairs.i.size() * nx);
  for (std::size_t p = 0; p < pairs.i.size(); ++p) {
    const int i = pairs.i[p], j = pairs.j[p];
    grid.gsum[p] = g[i] + g[j];
    for (int k = 0; k < nx; ++k) grid.v[p * nx + k] = v(i, j, k);
  }
  return grid;
}

// The bend Hamiltonian of state s is the angular matrix scaled by the mean of gsum, plus the mean
// potential at each angle, both weighted by the squared stretch vector. Its energies lack the
// stretch kinetic part: the zero-order energy is kinetic[s] + energy[nx * s + b].
BendSet bend_states(const StretchSet& stretch, const AngularSet& angular) {
  const int nx = angular.nx, m = stretch.points;
  assert(angular.gsum.size() == static_cast<std::size_t>(m) && angular.v.size() == static_cast<std::size_t>(m) * nx);
  const ColMajorView t(angular.t, nx);
  BendSet bend;
  bend.nx = nx;
  bend.energy.resize(static_cast<std::size_t>(nx) * stretch.count);
  bend.vectors.resize(static_cast<std::size_t>(nx) * nx * stretch.count);
  std::vector<double> mean(nx), work(nx);
  for (int s = 0; s < stretch.count; ++s) {
    const double* phi = stretch.vectors.data() + static_cast<std::size_t>(m) * s;
    double g = 0.0;
    std::fill(mean.begin(), mean.end(), 0.0);
    for (int p = 0; p < m; ++p) {
      const double w = phi[p] * phi[p];
      g = g + w * angular.gsum[p];
      const double* vp = angular.v.data() + static_cast<std::size_t>(p) * nx;
      for (int k = 0; k < nx; ++k) mean[k] = mean[k] + w * vp[k];
    }
    // The matrix is built in its final place and tql turns it into the vectors there. Vector b of
    // state s starts at nx * (b + nx * s), for example 189 for nx = 9, s = 2, b = 3.
    const std::span<double> chi(bend.vectors.data() + static_cast<std::size_t>(nx) * nx * s,
                                static_cast<std::size_t>(nx) * nx);
    const ColMajorView h(chi, nx);
    for (int k = 1; k <= nx; ++k) {
      for (int i = k; i <= nx; ++i) h(i, k) = g * t(i, k);
      h(k, k) = h(k, k) + mean[k - 1];
    }
    tql(nx, nx, chi, std::span<double>(bend.energy.data() + static_cast<std::size_t>(nx) * s, nx), work);
  }
  return bend;
}

// Summing over the radial points first leaves one vector over the angles, which all nx bend states
// then share. Rows of w follow the position in states, not the state number: with states {4, 7}
// and nx = 9, bend 2 of state 7 is at w[11].
void weights(const StretchSet& stretch, const BendSet& bend, std::span<const int> states, std::span<const double> psi,
             std::span<double> w, std::span<double> work) {
  const int nx = bend.nx, m = stretch.points;
  assert(psi.size() == static_cast<std::size_t>(m) * nx && w.size() >= states.size() * nx &&
         work.size() >= static_cast<std::size_t>(nx));
  for (std::size_t i = 0; i < states.size(); ++i) {
    const int s = states[i];
    const double* phi = stretch.vectors.data() + static_cast<std::size_t>(m) * s;
    for (int k = 0; k < nx; ++k) work[k] = 0.0;
    for (int p = 0; p < m; ++p) {
      const double* row = psi.data() + static_cast<std::size_t>(p) * nx;
      for (int k = 0; k < nx; ++k) work[k] = work[k] + phi[p] * row[k];
    }
    const double* chi = bend.vectors.data() + static_cast<std::size_t>(nx) * nx * s;
    for (int b = 0; b < nx; ++b) {
      double overlap = 0.0;
      for (int k = 0; k < nx; ++k) overlap = overlap + chi[static_cast<std::size_t>(nx) * b + k] * work[k];
      w[i * nx + b] = overlap * overlap;
    }
  }
}

// Forms c = u^T phi w in two steps, with a as scratch for phi w, which avoids a fourfold sum. The
// leading dimensions serve as the sizes, so u and w must be square and unpadded, and a must not
// overlap phi, nor c overlap a.
void local_product_coefficients(ColMajorView<const double> phi, ColMajorView<const double> u,
                                ColMajorView<const double> w, ColMajorView<double> a, ColMajorView<double> c) {
  const int n1 = u.ld(), n2 = w.ld();
  for (int n = 1; n <= n2; ++n) {
    for (int i = 1; i <= n1; ++i) {
      double sum = 0.0;
      for (int j = 1; j <= n2; ++j) sum = sum + phi(i, j) * w(j, n);
      a(i, n) = sum;
    }
  }
  for (int n = 1; n <= n2; ++n) {
    for (int m = 1; m <= n1; ++m) {
      double sum = 0.0;
      for (int i = 1; i <= n1; ++i) sum = sum + u(i, m) * a(i, n);
      c(m, n) = sum;
    }
  }
}

}  // namespace wexla::assignment
