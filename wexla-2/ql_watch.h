#pragma once
// What a caller may learn from an implicit QL sweep (imtql1, imtql2, rst1nx)
// besides its numbers. Watching changes no number of the sweep.
#include <span>

namespace wexla {

// Told after each pass of the outer loop of a sweep (n >= 2): `settled` of the
// n eigenvalues are done (converged or given up); then end() once, when the
// routine is about to return. Called n + 1 times per sweep, never inside a
// rotation, so that an observer costs nothing measurable.
class QlProgress {
public:
  virtual ~QlProgress() = default;
  virtual void settled(int settled, int n) = 0;
  virtual void end() {}
};

struct QlWatch {
  // Empty: not tracked. Otherwise at least n entries; the routine sets entries
  // 0..n-1 and nothing else: on return, entry i-1 is true exactly when the value
  // at position i of d is one the sweep gave up on after 30 iterations. The flag
  // moves with its value through the final ordering.
  std::span<bool> unconverged = {};
  QlProgress* progress = nullptr;
};

}  // namespace wexla
