/*
 * Plain index loops over vectors the caller owns, with no state here: one step's data passes
 * between the calls only through those vectors and the scalar results, so the caller sets the
 * order. sum1 and sum2 only read their vectors, while sum3, part1 and part2 update theirs in
 * place.
 */
#include "angular/recursion_ops.h"

#include <cassert>
#include <cstddef>

namespace wexla {
namespace {

// Debug check that a vector holds the n elements a loop will touch.
template <class T>
bool holds([[maybe_unused]] std::span<T> v, int n) {
  // n is tested first because a negative n cast to std::size_t becomes huge and would fail a
  // harmless empty call.
  return n <= 0 || v.size() >= static_cast<std::size_t>(n);
}

}  // namespace

void sum1(int n, std::span<const double> a, double& s) {
  assert(holds(a, n));
  double acc = 0.0;
  for (int i = 0; i < n; ++i) acc = acc + a[i];
  s = acc;
}

void sum2(int n, std::span<const double> a, std::span<const double> b, std::span<const double> w, double& s,
          double alpha) {
  assert(holds(a, n) && holds(b, n) && holds(w, n));
  double acc = 0.0;
  for (int i = 0; i < n; ++i) acc = acc + (a[i] - alpha * w[i]) * b[i];
  s = acc;
}

void sum3(int n, std::span<double> a, std::span<const double> b, std::span<const double> w, double alpha, double beta,
          double& s) {
  assert(holds(a, n) && holds(b, n) && holds(w, n));
  double acc = 0.0;
  for (int i = 0; i < n; ++i) {
    // For a(i) = 5, b(i) = 1, w(i) = 2, alpha = 3, beta = 0.5: t = (5 - 3) - 1 = 1.
    const double t = (a[i] - alpha * b[i]) - beta * w[i];
    a[i] = t;
    acc = acc + t * t;
  }
  s = acc;
}

void part1(int n, std::span<const double> a, std::span<double> b, std::span<double> w, double d) {
  assert(holds(a, n) && holds(b, n) && holds(w, n));
  for (int i = 0; i < n; ++i) {
    w[i] = b[i];
    b[i] = a[i] / d;
  }
}

void part2(int n, std::span<double> a, std::span<const double> b, std::span<const double> w) {
  assert(holds(a, n) && holds(b, n) && holds(w, n));
  for (int i = 0; i < n; ++i) a[i] = w[i] * b[i];
}

}  // namespace wexla
