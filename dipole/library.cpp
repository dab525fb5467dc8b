/*
 * Wraps a function from a shared library as a dipole surface. The constructor opens the file and
 * finds the function, evaluate hands it the caller's arrays directly and checks what comes back,
 * and the destructor closes the handle, so the stored function pointer must not be used after the
 * object is gone.
 */
#include "dipole/library.h"

#include <dlfcn.h>

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <utility>

#include "common/fatal.h"
#include "wexla/dipole_surface.h"

namespace wexla::dipole {

namespace {

// dlopen searches the system's library path for a name without a slash, so mine.so becomes
// ./mine.so, while lib/mine.so stays as it is.
std::string loader_path(const std::string& path) { return path.find('/') == std::string::npos ? "./" + path : path; }

// Seventeen significant digits identify a double exactly, so a reported geometry can be
// reproduced.
std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

}  // namespace

Library::Library(std::string path) : path_(std::move(path)) {
  dlerror();
  handle_ = dlopen(loader_path(path_).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    io_error(path_, std::string("cannot be loaded as a shared library (") + (why != nullptr ? why : "no reason given") +
                        "): expected a library built with -shared that defines " WEXLA_DIPOLE_SURFACE_SYMBOL
                        " (wexla/dipole_surface.h)");
  }
  dlerror();
  function_ = dlsym(handle_, WEXLA_DIPOLE_SURFACE_SYMBOL);
  if (function_ == nullptr) {
    // A constructor that throws gets no destructor call, so the handle is closed here, before the
    // error is raised.
    dlclose(handle_);
    handle_ = nullptr;
    io_error(path_, "has no function " WEXLA_DIPOLE_SURFACE_SYMBOL
                    ": expected the C function declared in wexla/dipole_surface.h (extern \"C\" in C++, bind(C) in "
                    "Fortran)");
  }
}

Library::~Library() {
  if (handle_ != nullptr) dlclose(handle_);
}

void Library::evaluate(const BondGeometries& g, const InPlaneDipole& out) const {
  const std::size_t n = g.r1.size();
  assert(g.r2.size() == n && g.cos_hoh.size() == n && out.bisector.size() == n && out.perpendicular.size() == n);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Without this fill, an entry the function skips would keep the caller's old value and could
  // pass the finite check.
  for (std::size_t i = 0; i < n; ++i) out.bisector[i] = out.perpendicular[i] = nan;
  wexla_dipole_surface_fn f = nullptr;
  static_assert(sizeof f == sizeof function_);
  // dlsym returns an object pointer; copying its bytes gives the function pointer without a cast
  // between the two kinds.
  __builtin_memcpy(&f, &function_, sizeof f);
  const int code = f(static_cast<std::int64_t>(n), g.r1.data(), g.r2.data(), g.cos_hoh.data(), out.bisector.data(),
                     out.perpendicular.data());
  if (code != 0)
    io_error(path_, WEXLA_DIPOLE_SURFACE_SYMBOL " returned " + std::to_string(code) + " for " + std::to_string(n) +
                        " geometries: expected 0");
  for (std::size_t i = 0; i < n; ++i) {
    const bool bisector_ok = std::isfinite(out.bisector[i]);
    if (bisector_ok && std::isfinite(out.perpendicular[i])) continue;
    io_error(path_, WEXLA_DIPOLE_SURFACE_SYMBOL " gave " + std::string(bisector_ok ? "a perpendicular" : "a bisector") +
                        " component of " + number(bisector_ok ? out.perpendicular[i] : out.bisector[i]) +
                        " at r1 = " + number(g.r1[i]) + " bohr, r2 = " + number(g.r2[i]) +
                        " bohr, cos HOH = " + number(g.cos_hoh[i]) + " (geometry " + std::to_string(i + 1) + " of " +
                        std::to_string(n) + "): expected finite values in debye");
  }
}

}  // namespace wexla::dipole
