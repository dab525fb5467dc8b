#pragma once
// A user's dipole surface in a shared library loaded at run time: the C
// function wexla_dipole_surface of wexla/dipole_surface.h (installed with the
// programs in include/wexla/), written in C, C++ (extern "C") or Fortran
// (bind(C)).
//
// Library(path) loads the file with dlopen (symbols resolved at once, kept
// local to the library) and looks the function up. A path without a '/' names
// a file in the current folder (not one on the system's library path). Stops,
// through io_error(path, ...) (status 2), when
//   the file cannot be loaded   (missing, not a shared library, built for
//                                another machine, unresolved symbols; the
//                                loader's own message is quoted)
//   it has no wexla_dipole_surface
// evaluate() calls the function once for all the geometries, its outputs filled
// with not-a-number beforehand, and stops through io_error(path, ...) when the
// function returns anything but 0 (the code is quoted) or leaves any value that
// is not finite (unwritten ones included), naming the first such geometry.
// One evaluate at a time (the user's function need not be reentrant).
// The library stays loaded until the object is destroyed. Not copyable.
#include <string>

#include "dipole/surface.h"

namespace wexla::dipole {

class Library final : public Surface {
public:
  explicit Library(std::string path);
  ~Library() override;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  void evaluate(const BondGeometries& geometries, const InPlaneDipole& out) const override;
  std::string name() const override { return path_; }

private:
  std::string path_;
  void* handle_ = nullptr;
  void* function_ = nullptr;
};

}  // namespace wexla::dipole
