// wexla3d-dump-grid FILE [NAME NR1 NR2 NX]: writes the default grid of
// wexla-3d (points, the two kinetic matrices, the capped potential on the full
// grid) as text, for a program outside the system to apply the same
// Hamiltonian; with NAME (an isotopologue of rovib/isotopologues.h) and the
// sizes, the grid of that molecule as wexla-3d builds it: equal end masses the
// symmetric basis with their masses (the same records), unequal ones the
// full-grid J = 0 basis, R1 with NR1 points in the records below and R2 in
// nr2 1 NR2, t_r2 (column-major) and g2 (1/(2 m3 R2_j^2)).
//
// Format: comment lines start with '#'; then one record per line,
//   name count value value ...
// with the values in shortest round-trip form:
//   nr 1 N, nx 1 N, mass 1 m_H, ceiling 1 E, r N ..., x N ...,
//   t_r N*N ... (column-major), t_x N*N ... (column-major),
//   g N ... (1/(2 m_H r_i^2)), v N*N*NX ... (full[(i*nr + j)*nx + k]).
// H = T_R (x) 1 (x) 1 + 1 (x) T_R (x) 1 + diag(g_i + g_j)(1 (x) 1 (x) T_x) + diag(v).
#include <charconv>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "common/fatal.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/isotopologues.h"
#include "rovib/rotational_basis.h"

namespace {

void put_record(std::FILE* f, std::string_view file, const char* name, std::span<const double> values) {
  std::string line = std::string(name) + " " + std::to_string(values.size());
  char buffer[32];
  for (double x : values) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    line += ' ';
    line.append(buffer, result.ptr);
  }
  line += '\n';
  if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) wexla::io_error(file, "cannot write");
}

}  // namespace

namespace {

int size_argument(const char* text) {
  const std::string_view t = text;
  int v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v < 2 || v > wexla::rovib::kMaxRadialPrimitive)
    wexla::io_error("command line", std::string("\"") + text + "\": expected a grid size");
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  return wexla::run_program("wexla3d-dump-grid", [&] {
    if (argc != 2 && argc != 6)
      wexla::io_error("command line", "expected the output file, optionally followed by NAME NR1 NR2 NX");
    const std::string_view file = argv[1];
    wexla::complete_bdata();
    wexla::rovib::BasisParameters p;
    const wexla::rovib::Isotopologue* molecule = nullptr;
    int nr2 = 0;
    if (argc == 6) {
      molecule = wexla::rovib::find_isotopologue(argv[2]);
      if (molecule == nullptr)
        wexla::io_error("command line", std::string("\"") + argv[2] + "\": no such isotopologue");
      p.nr = size_argument(argv[3]);
      nr2 = size_argument(argv[4]);
      p.nx = size_argument(argv[5]);
    }
    std::FILE* f = std::fopen(argv[1], "w");
    if (f == nullptr) wexla::io_error(file, "cannot open for writing");
    std::fprintf(f, "# wexla-3d %s grid: nr_primitive %d on (%g, %g) bohr, nr %d, nx %d, ceiling %g hartree\n",
                 molecule ? molecule->name.c_str() : "default", p.nr_primitive, p.r_min, p.r_max, p.nr, p.nx,
                 p.ceiling);
    if (molecule && !molecule->symmetric()) {
      const wexla::rovib::Masses m = molecule->masses();
      wexla::rovib::RotationalParameters rp;
      rp.r1 = {p.nr_primitive, p.r_min, p.r_max, p.nr};
      rp.r2 = {p.nr_primitive, p.r_min, p.r_max, nr2};
      rp.n = p.nx;
      rp.ceiling = p.ceiling;
      const wexla::rovib::RotationalBasis b = wexla::rovib::rotational_basis(m, rp, 0, 0);
      const double nr = b.nr1(), n2 = b.nr2(), nx = b.n(), mass = m.m1(), ceiling = b.ceiling();
      put_record(f, file, "nr", {&nr, 1});
      put_record(f, file, "nr2", {&n2, 1});
      put_record(f, file, "nx", {&nx, 1});
      put_record(f, file, "mass", {&mass, 1});
      put_record(f, file, "ceiling", {&ceiling, 1});
      put_record(f, file, "r", b.r1());
      put_record(f, file, "r2", b.r2());
      put_record(f, file, "x", b.angular().x(0));
      put_record(f, file, "t_r", b.t1());
      put_record(f, file, "t_r2", b.t2());
      put_record(f, file, "t_x", b.angular().t(0));
      put_record(f, file, "g", b.g1());
      put_record(f, file, "g2", b.g2());
      put_record(f, file, "v", b.v(0));
    } else {
      const wexla::rovib::Basis b =
          molecule && !molecule->is_water() ? wexla::rovib::Basis(p, molecule->masses()) : wexla::rovib::Basis(p);
      const double nr = b.nr(), nx = b.nx(), mass = b.mass(), ceiling = b.ceiling();
      put_record(f, file, "nr", {&nr, 1});
      put_record(f, file, "nx", {&nx, 1});
      put_record(f, file, "mass", {&mass, 1});
      put_record(f, file, "ceiling", {&ceiling, 1});
      put_record(f, file, "r", b.r());
      put_record(f, file, "x", b.x());
      put_record(f, file, "t_r", b.t_r());
      put_record(f, file, "t_x", b.t_x());
      put_record(f, file, "g", b.g());
      put_record(f, file, "v", b.v());
    }
    if (std::fclose(f) != 0) wexla::io_error(file, "cannot close");
    return 0;
  });
}
