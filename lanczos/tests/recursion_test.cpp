// The start vector, the three-term recursion and the accumulation of Ritz
// vectors.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "lanczos/recursion.h"
#include "lanczos/ritz.h"
#include "lanczos/start_vector.h"
#include "lanczos/tests/operators.h"
#include "parallel/thread_team.h"

namespace wexla::lanczos {
namespace {

bool same_bits(std::span<const double> a, std::span<const double> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// A symmetric n x n matrix with entries from the start-vector generator.
test::DenseOperator random_symmetric(int n, std::uint64_t seed) {
  std::vector<double> v(static_cast<std::size_t>(n) * n);
  start_vector(seed, v);
  std::vector<double> a(v.size());
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i)
      a[static_cast<std::size_t>(j) * n + i] = v[static_cast<std::size_t>(std::max(i, j)) * n + std::min(i, j)] * n;
  }
  return test::DenseOperator(n, std::move(a));
}

TEST(StartVector, NormalisedReproducibleAndDistinctPerSeed) {
  struct Case {
    std::uint64_t seed;
    int n;
  };
  const Case cases[] = {{0, 1}, {1, 2}, {2, 1000}, {0xffffffffffffffffULL, 333}, {12345, 18600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " n " << c.n);
    std::vector<double> a(static_cast<std::size_t>(c.n)), b(a.size()), other(a.size());
    start_vector(c.seed, a);
    start_vector(c.seed, b);
    start_vector(c.seed + 1, other);
    EXPECT_TRUE(same_bits(a, b));
    double ss = 0.0, sum = 0.0, big = 0.0;
    for (const double x : a) {
      ss += x * x;
      sum += x;
      big = std::fmax(big, std::fabs(x));
    }
    EXPECT_NEAR(ss, 1.0, 1e-14);
    if (c.n >= 1000) {
      // Uniform in (-1, 1) before normalisation (mean 0, mean square 1/3): the
      // sum of the components is of order 1, none exceeds sqrt(3 / n) by much.
      EXPECT_LT(std::fabs(sum), 5.0);
      EXPECT_LT(big, std::sqrt(3.0 / c.n) * 1.1);
    }
    if (c.n >= 2) {
      EXPECT_FALSE(same_bits(a, other));
    }
  }
}

TEST(Recursion, TridiagonalIsTheProjectionAndVectorsAreOrthonormal) {
  // Few steps on a random matrix: orthogonality is not yet lost, so Q^T A Q = T.
  const int n = 60, steps = 12;
  test::DenseOperator op = random_symmetric(n, 7);
  Recursion rec(op, steps);
  parallel::ThreadTeam team(1);
  std::vector<double> q1(n);
  start_vector(3, q1);
  rec.start(q1);
  std::vector<std::vector<double>> q;
  for (int k = 0; k < steps; ++k) {
    q.emplace_back(rec.current().begin(), rec.current().end());
    rec.step(team);
  }
  std::vector<double> aq(n);
  for (int i = 0; i < steps; ++i) {
    op.apply(q[i], aq, team);
    for (int j = 0; j < steps; ++j) {
      double qq = 0.0, qaq = 0.0;
      for (int p = 0; p < n; ++p) {
        qq += q[i][p] * q[j][p];
        qaq += q[j][p] * aq[p];
      }
      const double t = i == j ? rec.alpha()[i] : (std::abs(i - j) == 1 ? rec.beta()[std::min(i, j)] : 0.0);
      EXPECT_NEAR(qq, i == j ? 1.0 : 0.0, 1e-12) << i << " " << j;
      EXPECT_NEAR(qaq, t, 1e-11 * n) << i << " " << j;
    }
  }
  EXPECT_EQ(rec.matvecs(), steps);
}

TEST(Recursion, RestartReproducesEveryCoefficientAndVectorBitForBit) {
  const int n = 200, steps = 300;  // beyond n: orthogonality long lost, still reproducible
  test::DenseOperator op = random_symmetric(n, 11);
  Recursion rec(op, steps);
  parallel::ThreadTeam team(1);
  std::vector<double> q1(n);
  start_vector(5, q1);
  rec.start(q1);
  std::vector<double> vectors;
  for (int k = 0; k < steps; ++k) {
    vectors.insert(vectors.end(), rec.current().begin(), rec.current().end());
    rec.step(team);
  }
  const std::vector<double> alpha(rec.alpha().begin(), rec.alpha().end());
  const std::vector<double> beta(rec.beta().begin(), rec.beta().end());
  rec.start(q1);
  for (int k = 0; k < steps; ++k) {
    ASSERT_TRUE(same_bits(rec.current(), std::span<const double>(vectors).subspan(static_cast<std::size_t>(k) * n, n)))
        << "vector " << k + 1;
    rec.step(team);
  }
  EXPECT_TRUE(same_bits(rec.alpha(), alpha));
  EXPECT_TRUE(same_bits(rec.beta(), beta));
  EXPECT_EQ(rec.matvecs(), 2 * steps);
  // Resumed from the kept q_k, q_{k-1} and T_{k-1}, the recursion goes on
  // with the same bits; copy_next receives each q_{k+1}.
  for (const int k : {2, 3, 137}) {
    const std::span<const double> all(vectors);
    rec.resume(k, all.subspan(static_cast<std::size_t>(k - 1) * n, n),
               all.subspan(static_cast<std::size_t>(k - 2) * n, n), alpha, beta);
    std::vector<double> next(n);
    for (int j = k; j <= steps; ++j) {
      ASSERT_TRUE(same_bits(rec.current(), all.subspan(static_cast<std::size_t>(j - 1) * n, n))) << k << " " << j;
      rec.step(team, next);
      if (j < steps) {
        EXPECT_TRUE(same_bits(next, all.subspan(static_cast<std::size_t>(j) * n, n))) << k << " " << j;
      }
    }
    EXPECT_TRUE(same_bits(rec.alpha(), alpha)) << k;
    EXPECT_TRUE(same_bits(rec.beta(), beta)) << k;
  }
}

// The plain loops of one step of recursion.h, each sum in the order of the
// fixed partition (chunks of 2048, lane i mod 8, lane tree, pairwise tree of
// the chunks): the reference the recursion on any team must equal bit for bit.
template <class Term>
double plain_partitioned_sum(std::size_t n, Term term) {
  std::vector<double> chunks;
  for (std::size_t begin = 0; begin < n; begin += 2048) {
    double lane[8] = {};
    for (std::size_t i = begin; i < n && i < begin + 2048; ++i) lane[(i - begin) % 8] = lane[(i - begin) % 8] + term(i);
    chunks.push_back(((lane[0] + lane[1]) + (lane[2] + lane[3])) + ((lane[4] + lane[5]) + (lane[6] + lane[7])));
  }
  while (chunks.size() > 1) {
    std::vector<double> up;
    for (std::size_t j = 0; j + 1 < chunks.size(); j += 2) up.push_back(chunks[j] + chunks[j + 1]);
    if (chunks.size() % 2 != 0) up.push_back(chunks.back());
    chunks = up;
  }
  return chunks.empty() ? 0.0 : chunks[0];
}

TEST(Recursion, EveryTeamGivesTheBitsOfThePlainLoopsInTheFixedOrder) {
  // One chunk, a few chunks with a short last one, the default grid's blocks.
  for (const int n : {1000, 5 * 2048 + 13, 10530}) {
    std::vector<double> d(static_cast<std::size_t>(n));
    start_vector(17, d);
    for (double& x : d) x = 0.02 + std::fabs(x) * n;  // hartree-like, with a wide spread
    test::DiagonalOperator op(d);
    const int steps = 40;
    std::vector<double> q1(static_cast<std::size_t>(n));
    start_vector(1, q1);
    // The reference: q, q0, h as plain vectors.
    std::vector<double> q = q1, q0(q.size(), 0.0), h(q.size());
    std::vector<double> alpha, beta;
    std::vector<std::vector<double>> vectors;
    double b = 0.0;
    for (int k = 0; k < steps; ++k) {
      vectors.push_back(q);
      for (std::size_t i = 0; i < q.size(); ++i) h[i] = d[i] * q[i];
      const double a = plain_partitioned_sum(q.size(), [&](std::size_t i) { return (h[i] - b * q0[i]) * q[i]; });
      for (std::size_t i = 0; i < q.size(); ++i) h[i] = (h[i] - a * q[i]) - b * q0[i];
      b = std::sqrt(plain_partitioned_sum(q.size(), [&](std::size_t i) { return h[i] * h[i]; }));
      alpha.push_back(a);
      beta.push_back(b);
      q0 = q;
      for (std::size_t i = 0; i < q.size(); ++i) q[i] = h[i] / b;
    }
    for (const int threads : {1, 2, 3, 7}) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", team of " << threads);
      parallel::ThreadTeam team(threads);
      Recursion rec(op, steps);
      rec.start(q1);
      for (int k = 0; k < steps; ++k) {
        ASSERT_TRUE(same_bits(rec.current(), vectors[static_cast<std::size_t>(k)])) << "vector " << k + 1;
        rec.step(team);
      }
      EXPECT_TRUE(same_bits(rec.alpha(), alpha));
      EXPECT_TRUE(same_bits(rec.beta(), beta));
    }
  }
}

TEST(Recursion, InvariantSubspaceEndsTheRecursion) {
  // One dimension: q_1 = +-1 exactly, H q_1 = 2 q_1, beta_1 = 0 exactly.
  test::DiagonalOperator op(std::vector<double>(1, 2.0));
  Recursion rec(op, 10);
  parallel::ThreadTeam team(1);
  std::vector<double> q1(1);
  start_vector(1, q1);
  rec.start(q1);
  rec.step(team);
  EXPECT_TRUE(rec.exhausted());
  EXPECT_EQ(rec.steps(), 1);
  EXPECT_EQ(rec.alpha()[0], 2.0);
  EXPECT_EQ(rec.beta()[0], 0.0);
}

// The blocked Ritz vectors equal the plain double loop (y_l = 0, then
// y_l(p) += c_l(k) q_k(p) in ascending k) bit for bit, all vectors at once
// (the kept way) or buffered a panel at a time (the second pass). Shapes
// around the register block (a few outputs, a few machine vectors of
// components), the tile (kRitzTile components) and the panel (kRitzPanel
// vectors), and their multiples; teams smaller and larger than the count of
// tiles.
TEST(RitzTerms, SameBitsAsThePlainDoubleLoopKeptOrBuffered) {
  struct Case {
    int count, dim, steps, threads;
  };
  const Case cases[] = {{1, 1, 1, 1},      {3, 255, 15, 1},  {2, 256, 16, 1}, {5, 257, 17, 1},   {17, 1000, 40, 1},
                        {4, 513, 33, 1},   {7, 31, 32, 1},   {6, 33, 31, 1},  {13, 1025, 70, 1}, {5, 257, 17, 3},
                        {17, 1000, 40, 2}, {6, 5000, 37, 4}, {1, 300, 3, 7},  {9, 2049, 65, 16}, {12, 4099, 64, 5},
                        {7, 511, 63, 1},   {6, 512, 64, 1},  {8, 513, 65, 2}, {13, 767, 129, 3}, {1, 24, 128, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " x " << c.dim << ", " << c.steps << " steps, team of " << c.threads);
    const std::size_t n = static_cast<std::size_t>(c.dim), count = static_cast<std::size_t>(c.count);
    std::vector<double> q(static_cast<std::size_t>(c.steps) * n), coef(static_cast<std::size_t>(c.steps) * count);
    start_vector(21, q);
    start_vector(22, coef);
    std::vector<double> plain(count * n, 0.0);
    for (int k = 0; k < c.steps; ++k) {
      for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t p = 0; p < n; ++p)
          plain[i * n + p] += coef[static_cast<std::size_t>(k) * count + i] * q[static_cast<std::size_t>(k) * n + p];
      }
    }
    parallel::ThreadTeam team(c.threads);
    std::vector<double> kept(count * n, 0.0), buffered(count * n, 0.0);
    std::vector<std::span<double>> y_kept, y_buffered;
    for (std::size_t i = 0; i < count; ++i) {
      y_kept.emplace_back(kept.data() + i * n, n);
      y_buffered.emplace_back(buffered.data() + i * n, n);
    }
    std::vector<const double*> rows;
    for (int k = 0; k < c.steps; ++k) rows.push_back(q.data() + static_cast<std::size_t>(k) * n);
    add_ritz_terms(team, y_kept, rows, coef);
    RitzPanel panel(y_buffered, c.dim);
    for (int k = 0; k < c.steps; ++k) {
      panel.add(team, std::span<const double>(rows[static_cast<std::size_t>(k)], n),
                std::span<const double>(coef).subspan(static_cast<std::size_t>(k) * count, count));
    }
    panel.flush(team);
    EXPECT_TRUE(same_bits(kept, plain));
    EXPECT_TRUE(same_bits(buffered, plain));
  }
}

// Storage of doubles between two pages that cannot be read: a read before
// the first value or past the last one ends the process with SIGSEGV.
class Guarded {
public:
  Guarded(std::size_t values, bool at_end) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = values * sizeof(double);
    const std::size_t inner = (bytes + page - 1) / page * page;
    size_ = inner + 2 * page;
    void* base = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) std::abort();
    base_ = static_cast<char*>(base);
    mprotect(base_, page, PROT_NONE);
    mprotect(base_ + page + inner, page, PROT_NONE);
    // Against the guard after the values, or against the one before them.
    data_ = reinterpret_cast<double*>(at_end ? base_ + page + inner - bytes : base_ + page);
  }
  ~Guarded() { munmap(base_, size_); }
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;
  double* data() { return data_; }

private:
  char* base_ = nullptr;
  std::size_t size_ = 0;
  double* data_ = nullptr;
};

struct GuardedShape {
  int count, dim, steps;
};

// add_ritz_terms with every vector, the coefficients and every output each
// against an unreadable page (after the values, or before them); ends the
// process with status 0 when no read strays.
[[noreturn]] void add_in_guarded_buffers(const GuardedShape& s, bool at_end) {
  const std::size_t n = static_cast<std::size_t>(s.dim), count = static_cast<std::size_t>(s.count);
  const std::size_t coefficients = static_cast<std::size_t>(s.steps) * count;
  Guarded coef(coefficients, at_end);
  start_vector(3, std::span<double>(coef.data(), coefficients));
  std::vector<std::unique_ptr<Guarded>> q, y;
  std::vector<const double*> rows;
  std::vector<std::span<double>> outputs;
  for (int k = 0; k < s.steps; ++k) {
    q.push_back(std::make_unique<Guarded>(n, at_end));
    start_vector(4 + static_cast<std::uint64_t>(k), std::span<double>(q.back()->data(), n));
    rows.push_back(q.back()->data());
  }
  for (std::size_t l = 0; l < count; ++l) {
    y.push_back(std::make_unique<Guarded>(n, at_end));
    outputs.emplace_back(y.back()->data(), n);
    std::fill(outputs.back().begin(), outputs.back().end(), 0.0);
  }
  parallel::ThreadTeam team(1);
  add_ritz_terms(team, outputs, rows, std::span<const double>(coef.data(), coefficients));
  std::exit(0);
}

// The kernel reads its vectors, coefficients and outputs only inside their
// bounds: each buffer placed against an unreadable page, on either side, on
// shapes with every kind of remainder (outputs beyond a register block,
// components beyond a vector and a tile, vectors beyond a panel; the first is
// the shape of a grid whose run read one coefficient row past the end). A
// read past the coefficients of the last vector (as a kernel that loads the
// next vector's coefficients early does) ends the child with SIGSEGV.
TEST(RitzTerms, ReadsNothingOutsideItsBuffers) {
  const GuardedShape shapes[] = {{39, 12350, 16}, {7, 1027, 33}, {1, 5, 3}, {6, 520, 32}, {4, 24, 1}};
  for (const GuardedShape& s : shapes) {
    for (const bool at_end : {true, false}) {
      EXPECT_EXIT(add_in_guarded_buffers(s, at_end), ::testing::ExitedWithCode(0), "")
          << s.count << " x " << s.dim << ", " << s.steps << " steps, guard " << (at_end ? "after" : "before");
    }
  }
}

TEST(NormaliseWithSign, UnitLengthAndLargestComponentPositive) {
  struct Case {
    std::vector<double> in, out;
  };
  const Case cases[] = {
      {{3.0, -4.0}, {-0.6, 0.8}},
      {{-3.0, 4.0}, {-0.6, 0.8}},
      {{0.0, -2.0, 2.0}, {0.0, 1.0 / std::sqrt(2.0), -1.0 / std::sqrt(2.0)}},  // first of equal magnitudes
      {{-5.0}, {1.0}},
  };
  for (const Case& c : cases) {
    std::vector<double> y = c.in;
    normalise_with_sign(y);
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], c.out[i], 1e-15) << i;
  }
}

}  // namespace
}  // namespace wexla::lanczos
