// wexla3d-dump-grid FILE: writes the default grid of wexla-3d (points, the two
// kinetic matrices, the capped potential on the full grid) as text, for a
// program outside the system to apply the same Hamiltonian.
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

int main(int argc, char** argv) {
  return wexla::run_program("wexla3d-dump-grid", [&] {
    if (argc != 2) wexla::io_error("command line", "expected one argument, the output file");
    const std::string_view file = argv[1];
    wexla::complete_bdata();
    const wexla::rovib::BasisParameters p;
    const wexla::rovib::Basis b(p);
    std::FILE* f = std::fopen(argv[1], "w");
    if (f == nullptr) wexla::io_error(file, "cannot open for writing");
    std::fprintf(f, "# wexla-3d default grid: nr_primitive %d on (%g, %g) bohr, nr %d, nx %d, ceiling %g hartree\n",
                 p.nr_primitive, p.r_min, p.r_max, p.nr, p.nx, p.ceiling);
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
    if (std::fclose(f) != 0) wexla::io_error(file, "cannot close");
    return 0;
  });
}
