// wexla3d-dump-grid FILE: writes the default grid of wexla-3d (points, the two
// kinetic matrices, the capped potential on the full grid) as text, for a
// program outside the system to apply the same Hamiltonian.
// wexla3d-dump-grid FILE NAME NR1 NR2 NX: the J = 0 grid of the isotopologue
// NAME (rovib/isotopologues.h) as wexla-3d builds it: equal end masses the
// symmetric basis with their masses (the records below), unequal ones the
// full-grid J = 0 basis, R1 with NR1 points in the records below and R2 in
// nr2 1 NR2, r2, t_r2 (column-major) and g2 (1/(2 m3 R2_j^2)).
// wexla3d-dump-grid --J N FILE: writes instead the rotational blocks of
// wexla-3d's default grid: J = 0 (the block that fixes the ground level) and
// both parity blocks of J = N (0 .. 7).
//
// Format: comment lines start with '#'; then one record per line,
//   name count value value ...
// with the values in shortest round-trip form.
// J = 0 on the symmetric grid:
//   nr 1 N, nx 1 N, mass 1 m_H, ceiling 1 E, r N ..., x N ...,
//   t_r N*N ... (column-major), t_x N*N ... (column-major),
//   g N ... (1/(2 m_H r_i^2)), v N*N*NX ... (full[(i*nr + j)*nx + k]).
// H = T_R (x) 1 (x) 1 + 1 (x) T_R (x) 1 + diag(g_i + g_j)(1 (x) 1 (x) T_x) + diag(v).
// --J N: the radial part once, shared by every block,
//   nr1 1 N1, nr2 1 N2, ceiling 1 E, r1 N1 ..., r2 N2 ..., t1 N1*N1 ..., t2 N2*N2 ...
//   (column-major), g1 N1 ... (1/(2 m1 R1_i^2)), g2 N2 ... (1/(2 m3 R2_j^2)),
// then per (J, parity) block a record "block 4 J p kmin n" (p the parity flag:
// kmin = 0 when J + p is even) followed by, for each k = kmin .. J,
//   x.K n ..., t.K n*n ... (column-major, eigenvalue l(l+1)),
//   up.K n*n ... (k < J: point i of block k+1 from point i' of block k, column-major),
//   down.K n*n ... (k > kmin: point i of block k-1 from point i' of block k),
//   v.K N1*N2*n ... (the capped potential at (i*N2 + j)*n + a).
// The blocks: J = 0 p 0 first, then J = N with p = 1 and p = 0 (for N = 0 only
// the first). Block k of the Hamiltonian, on the wavefunction times R1 R2:
//   T1 + T2 + (g1_i + g2_j) t_k + g2_j [J(J+1) - 2k^2] + V_k,
// and -g2_j up(k) from block k into block k+1, -g2_j down(k+1) from block k+1
// into block k.
#include <charconv>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/isotopologues.h"
#include "rovib/masses.h"
#include "rovib/rotational_basis.h"

namespace {

void put_record(std::FILE* f, std::string_view file, const std::string& name, std::span<const double> values) {
  std::string line = name + " " + std::to_string(values.size());
  char buffer[32];
  for (double x : values) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    line += ' ';
    line.append(buffer, result.ptr);
  }
  line += '\n';
  if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) wexla::io_error(file, "cannot write");
}

void put_value(std::FILE* f, std::string_view file, const std::string& name, double value) {
  put_record(f, file, name, {&value, 1});
}

// The records of a grid on the symmetric basis (equal end masses).
void put_symmetric(std::FILE* f, std::string_view file, const wexla::rovib::Basis& b) {
  put_value(f, file, "nr", b.nr());
  put_value(f, file, "nx", b.nx());
  put_value(f, file, "mass", b.mass());
  put_value(f, file, "ceiling", b.ceiling());
  put_record(f, file, "r", b.r());
  put_record(f, file, "x", b.x());
  put_record(f, file, "t_r", b.t_r());
  put_record(f, file, "t_x", b.t_x());
  put_record(f, file, "g", b.g());
  put_record(f, file, "v", b.v());
}

void dump_j0(std::FILE* f, std::string_view file) {
  const wexla::rovib::BasisParameters p;
  const wexla::rovib::Basis b(p, wexla::rovib::Masses::water());
  std::fprintf(f, "# wexla-3d default grid: nr_primitive %d on (%g, %g) bohr, nr %d, nx %d, ceiling %g hartree\n",
               p.nr_primitive, p.r_min, p.r_max, p.nr, p.nx, p.ceiling);
  put_symmetric(f, file, b);
}

bool same(std::span<const double> a, std::span<const double> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

void dump_rotation(std::FILE* f, std::string_view file, int j_max) {
  using wexla::rovib::RotationalBasis;
  const wexla::rovib::Masses water = wexla::rovib::Masses::water();
  const wexla::rovib::RotationalParameters rp;
  std::vector<RotationalBasis> bases;
  bases.push_back(wexla::rovib::rotational_basis(water, rp, 0, 0));
  if (j_max > 0) {
    bases.push_back(wexla::rovib::rotational_basis(water, rp, j_max, 1));
    bases.push_back(wexla::rovib::rotational_basis(water, rp, j_max, 0));
  }
  const RotationalBasis& first = bases.front();
  for (const RotationalBasis& b : bases) {
    if (!same(b.r1(), first.r1()) || !same(b.r2(), first.r2()) || !same(b.t1(), first.t1()) ||
        !same(b.t2(), first.t2()))
      wexla::io_error(file, "the blocks of J = " + std::to_string(b.J()) + " have a radial grid of their own");
  }
  std::fprintf(f,
               "# wexla-3d rotational blocks on the default grid: nr_primitive %d on (%g, %g) bohr, nr %d per "
               "distance, n %d angular points per k, ceiling %g hartree; J = 0 and J = %d\n",
               rp.r1.nr_primitive, rp.r1.r_min, rp.r1.r_max, rp.r1.nr, rp.n, rp.ceiling, j_max);
  put_value(f, file, "nr1", first.nr1());
  put_value(f, file, "nr2", first.nr2());
  put_value(f, file, "ceiling", first.ceiling());
  put_record(f, file, "r1", first.r1());
  put_record(f, file, "r2", first.r2());
  put_record(f, file, "t1", first.t1());
  put_record(f, file, "t2", first.t2());
  put_record(f, file, "g1", first.g1());
  put_record(f, file, "g2", first.g2());
  for (const RotationalBasis& b : bases) {
    const int p = (b.J() + b.kmin()) % 2;  // the parity flag: kmin = 0 when J + p is even
    const double head[] = {static_cast<double>(b.J()), static_cast<double>(p), static_cast<double>(b.kmin()),
                           static_cast<double>(b.n())};
    put_record(f, file, "block", head);
    const wexla::rovib::AngularBlocks& a = b.angular();
    for (int k = b.kmin(); k <= b.J(); ++k) {
      const std::string K = std::to_string(k);
      put_record(f, file, "x." + K, a.x(k));
      put_record(f, file, "t." + K, a.t(k));
      if (k < b.J()) put_record(f, file, "up." + K, a.up(k));
      if (k > b.kmin()) put_record(f, file, "down." + K, a.down(k));
      put_record(f, file, "v." + K, b.v(k));
    }
  }
}

int size_argument(std::string_view t) {
  int v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v < 2 || v > wexla::rovib::kMaxRadialPrimitive)
    wexla::io_error("command line", std::string(t).insert(0, 1, '"').append("\": expected a grid size"));
  return v;
}

void dump_molecule(std::FILE* f, std::string_view file, const wexla::rovib::Isotopologue& molecule,
                   const wexla::rovib::BasisParameters& p, int nr2) {
  std::fprintf(f, "# wexla-3d %s grid: nr_primitive %d on (%g, %g) bohr, nr %d, nr2 %d, nx %d, ceiling %g hartree\n",
               molecule.name.c_str(), p.nr_primitive, p.r_min, p.r_max, p.nr, nr2, p.nx, p.ceiling);
  if (!molecule.symmetric()) {
    const wexla::rovib::Masses m = molecule.masses();
    wexla::rovib::RotationalParameters rp;
    rp.r1 = {p.nr_primitive, p.r_min, p.r_max, p.nr};
    rp.r2 = {p.nr_primitive, p.r_min, p.r_max, nr2};
    rp.n = p.nx;
    rp.ceiling = p.ceiling;
    const wexla::rovib::RotationalBasis b = wexla::rovib::rotational_basis(m, rp, 0, 0);
    put_value(f, file, "nr", b.nr1());
    put_value(f, file, "nr2", b.nr2());
    put_value(f, file, "nx", b.n());
    put_value(f, file, "mass", m.m1());
    put_value(f, file, "ceiling", b.ceiling());
    put_record(f, file, "r", b.r1());
    put_record(f, file, "r2", b.r2());
    put_record(f, file, "x", b.angular().x(0));
    put_record(f, file, "t_r", b.t1());
    put_record(f, file, "t_r2", b.t2());
    put_record(f, file, "t_x", b.angular().t(0));
    put_record(f, file, "g", b.g1());
    put_record(f, file, "g2", b.g2());
    put_record(f, file, "v", b.v(0));
    return;
  }
  const wexla::rovib::Basis b(p, molecule.masses());
  put_symmetric(f, file, b);
}

}  // namespace

int main(int argc, char** argv) {
  return wexla::run_program("wexla3d-dump-grid", [&] {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    int j_max = -1;
    if (args.size() == 3 && args[0] == "--J") {
      const std::string_view s = args[1];
      int value = -1;
      const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
      if (error != std::errc() || end != s.data() + s.size() || value < 0 || value > wexla::rovib::kMaxJ)
        wexla::io_error(
            "--J", "'" + std::string(s) + "': expected a whole number 0 .. " + std::to_string(wexla::rovib::kMaxJ));
      j_max = value;
    } else if (args.size() != 1 && args.size() != 5) {
      wexla::io_error("command line", "expected [--J N] and the output file, or the file and NAME NR1 NR2 NX");
    }
    const std::string_view file = args.size() == 5 ? args.front() : args.back();
    const wexla::rovib::Isotopologue* molecule = nullptr;
    wexla::rovib::BasisParameters p;
    int nr2 = 0;
    if (args.size() == 5) {
      molecule = wexla::rovib::find_isotopologue(args[1]);
      if (molecule == nullptr)
        wexla::io_error("command line", std::string(args[1]).insert(0, 1, '"').append("\": no such isotopologue"));
      p.nr = size_argument(args[2]);
      nr2 = size_argument(args[3]);
      p.nx = size_argument(args[4]);
    }
    wexla::complete_bdata();
    std::FILE* f = std::fopen(std::string(file).c_str(), "w");
    if (f == nullptr) wexla::io_error(file, "cannot open for writing");
    if (molecule) dump_molecule(f, file, *molecule, p, nr2);
    else if (j_max < 0) dump_j0(f, file);
    else dump_rotation(f, file, j_max);
    if (std::fclose(f) != 0) wexla::io_error(file, "cannot close");
    return 0;
  });
}
