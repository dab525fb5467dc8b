#pragma once
// What a potential-optimized grid builder delivers for one coordinate.
#include <array>

namespace wexla {

inline constexpr int kOptimizedPoints = 70;     // points of every optimized grid
inline constexpr int kPrimitiveCapacity = 300;  // largest primitive grid of a builder

struct OptimizedGrid {
  static constexpr int n = kOptimizedPoints;
  // Reference eigenfunction p at optimized point q, at (p-1) + 70 (q-1); each row
  // p has unit length over q.
  std::array<double, n * n> wvib{};
  // The 70 lowest reference energies, ascending, hartree.
  std::array<double, n> evib{};
  // Kinetic-energy matrix on the optimized points, hartree; exactly symmetric.
  std::array<double, n * n> tdvr{};
  // The optimized points, ascending.
  std::array<double, n> xdvr{};
};

}  // namespace wexla
