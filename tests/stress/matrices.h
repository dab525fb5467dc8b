#pragma once
// Test matrices of the solver stress suites and the accuracy ratios they are
// judged by, in the manner of the classic eigensolver test suites.
//
// A symmetric tridiagonal matrix is held as d(0..n-1) and e(0..n-1), e[k]
// coupling rows k-1 and k (e[0] unused, 0): the convention of the routines
// under test, 0-based. Scaled cases are built as s * (a matrix of norm ~1) with
// s a power of two, so that dividing results by s is exact and every ratio is
// computed on the unscaled problem, away from underflow and overflow.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace wexla::stress {

struct Tridiagonal {
  std::vector<double> d, e;
  int n() const { return static_cast<int>(d.size()); }
};

// Column-major n x n, element (i, j) at i + n j (0-based).
struct Dense {
  int n = 0;
  std::vector<double> a;
  double& operator()(int i, int j) { return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(n) * j]; }
  double operator()(int i, int j) const { return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(n) * j]; }
};

class Rng {
public:
  explicit Rng(std::uint64_t seed) : g_(seed) {}
  double uniform() { return std::ldexp(static_cast<double>(g_() >> 11), -53) * 2.0 - 1.0; }  // [-1, 1)

private:
  std::mt19937_64 g_;
};

enum class Kind {
  random,        // entries uniform in [-1, 1)
  graded_up,     // magnitudes grow down the diagonal, 1e-12 (imtql) or 1e-20
                 // (tql) at the top to 1 at the bottom
  graded_down,   // the same, 1 at the top
  clustered,     // all eigenvalues within about 1e-10 of 1
  wilkinson,     // W21+ blocks glued by sqrt(eps): pairs of close eigenvalues
  tiny,          // random times 2^-960 (imtql) or 2^-1000 (tql), near underflow
  huge,          // random times 2^1000 (imtql) or 2^500 (tql), near overflow
  zero_offdiag,  // diagonal: no iteration at all
  dominant,      // random with one diagonal entry 1e10
};

const char* name(Kind k);
inline constexpr Kind kAllKinds[] = {Kind::random,    Kind::graded_up,    Kind::graded_down,
                                     Kind::clustered, Kind::wilkinson,    Kind::tiny,
                                     Kind::huge,      Kind::zero_offdiag, Kind::dominant};

// The power of two that scales the case (1 except tiny and huge).
double scale_of(Kind k, bool for_tql);

// Where the kinds stop: the implicit QL sweep has no scaling step and decides
// convergence by an exact comparison, so once eps |d| falls below the smallest
// normal number (scales below about 2^-990 at order 1000) or a top-small grading
// spans more than about 1e-13, some eigenvalues do not converge in 30
// iterations; tql's reduction squares the entries unscaled, so it overflows
// above about 2^510. The kinds sit inside these limits; the limits themselves
// are tested apart.
//
// Tridiagonal matrix of kind `k` and order n, built from `seed`.
Tridiagonal tridiagonal(Kind k, int n, std::uint64_t seed, bool for_tql = false);

// Dense symmetric matrices for tql that are not tridiagonal: random, graded (1
// to 1e-8 across the matrix, both ways), with a clustered spectrum (Q L Q^T, Q a
// product of Householder reflections, eigenvalues within 1e-6 of 1), one
// dominant entry, scaled by 2^500. The reduction skips a reflection whose
// squared length is at most the fixed 1e-20, which is only exact when that row
// is already reduced: dense entries below about 1e-10 lie outside tql's range
// by construction, and these kinds stay above it.
enum class DenseKind { random, graded_up, graded_down, clustered, dominant, huge };
const char* name(DenseKind k);
inline constexpr DenseKind kAllDenseKinds[] = {DenseKind::random,    DenseKind::graded_up, DenseKind::graded_down,
                                               DenseKind::clustered, DenseKind::dominant,  DenseKind::huge};
double scale_of(DenseKind k);
Dense dense(DenseKind k, int n, std::uint64_t seed);
Dense to_dense(const Tridiagonal& t);

// Norms and ratios (1-norm: the largest column sum of magnitudes). `eps` is
// the spacing of doubles at 1, 2^-52.
inline constexpr double kEps = 2.220446049250313e-16;
double norm1(const Dense& a);
double norm1(const Tridiagonal& t);

// ||A Z - Z D|| / (n eps ||A||), Z column j the vector of eigenvalue lambda[j].
double residual_ratio(const Dense& a, const Dense& z, const std::vector<double>& lambda);
double residual_ratio(const Tridiagonal& t, const Dense& z, const std::vector<double>& lambda);
// ||Z^T Z - I|| / (n eps).
double orthogonality_ratio(const Dense& z);

// Eigenvalues of a tridiagonal matrix by bisection on Sturm counts: a reference
// independent of any QL sweep, accurate to a few eps ||T||.
std::vector<double> bisection_eigenvalues(const Tridiagonal& t);
// max |lambda - reference| / (n eps ||T||), both ascending.
double eigenvalue_ratio(const Tridiagonal& t, const std::vector<double>& lambda, const std::vector<double>& reference);

// Divides every entry by s (a power of two: exact).
Tridiagonal unscaled(const Tridiagonal& t, double s);
Dense unscaled(const Dense& a, double s);
std::vector<double> unscaled(const std::vector<double>& v, double s);

// Worst ratios over a suite, printed at its end.
struct Worst {
  double value = 0.0;
  std::string where;
  void see(double v, const std::string& at) {
    if (!(v <= value)) {
      value = v;
      where = at;
    }
  }
};

}  // namespace wexla::stress
