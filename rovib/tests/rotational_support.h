#pragma once
// Helpers of the rotational tests: the operator as a dense matrix and the
// small sine grids of a molecule.
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "rovib/masses.h"
#include "rovib/radial_grid.h"
#include "rovib/rotational_basis.h"
#include "rovib/rotational_hamiltonian.h"
#include "rovib/tests/basis_support.h"

namespace wexla::rovib::test {

// Column c is apply_plain of unit vector c (column-major, dim x dim).
inline std::vector<double> dense_matrix(const RotationalHamiltonian& h) {
  const int n = h.dim();
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  std::vector<double> unit(n, 0.0);
  for (int c = 0; c < n; ++c) {
    unit[c] = 1.0;
    h.apply_plain(unit, std::span<double>(a).subspan(static_cast<std::size_t>(c) * n, n));
    unit[c] = 0.0;
  }
  return a;
}

// Every eigenvalue of the operator, ascending (dense, tql).
inline std::vector<double> spectrum(const RotationalHamiltonian& h) {
  std::vector<double> a = dense_matrix(h);
  return eigenvalues(a, h.dim());
}

// The basis of J, p on sine grids of nr1 points in (a1, b1) with m1 and nr2
// points in (a2, b2) with m3, n angular points per block (angular_blocks:
// angheg's bits for J <= 7), the water surface with the molecule's masses.
struct SineGrid {
  int nr1;
  double a1, b1;
  int nr2;
  double a2, b2;
  int n;
};
inline RotationalBasis sine_basis(const Masses& m, const SineGrid& g, int J, int p, double ceiling) {
  complete_bdata();
  return RotationalBasis(sine_radial_grid(g.nr1, g.a1, g.b1, m.m1()), sine_radial_grid(g.nr2, g.a2, g.b2, m.m3()), m,
                         angular_blocks(J, p, g.n), radau_surface(m), ceiling);
}

// The words of a fixture's header line, with the punctuation of its
// "name(i,j) = value;" notation taken as spaces: "cp(1,2) = -0.5," gives
// "cp", "1", "2", "-0.5".
inline std::vector<std::string> words(std::string line) {
  for (char& c : line)
    if (std::string_view("()[],;=:").find(c) != std::string_view::npos) c = ' ';
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

inline Masses hdo() { return Masses::from_amu(atomic_mass::kD, atomic_mass::kO16, atomic_mass::kH); }

}  // namespace wexla::rovib::test
