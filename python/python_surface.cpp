/*
 * Adapts a Python callable to the dipole surface interface. Each evaluation takes the interpreter
 * lock, passes the callable fresh copies of the geometry arrays, checks the shape of what comes
 * back, then copies the values out one geometry at a time. Failures leave as Python exceptions.
 */
#include "python/python_surface.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstddef>
#include <span>

namespace py = pybind11;

namespace wexla::python {
namespace {

py::array_t<double> copy_of(std::span<const double> v) {
  py::array_t<double> a(static_cast<py::ssize_t>(v.size()));
  std::copy(v.begin(), v.end(), a.mutable_data());
  return a;
}

// One returned component as n doubles, or ValueError.
py::array_t<double> component(const py::handle& value, std::size_t n, const char* which, const std::string& name) {
  py::array_t<double, py::array::c_style | py::array::forcecast> a;
  std::string got;
  try {
    // ensure gives a null array instead of throwing when the conversion fails, so the null test
    // below must come before ndim. c_style makes the data contiguous, which evaluate relies on
    // when it indexes the raw pointer.
    a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(value);
    got = std::string(py::str(py::module_::import("numpy").attr("shape")(value)));
  } catch (const py::error_already_set&) {
    got = std::string(py::repr(py::type::of(value)));
  }
  if (!a || a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != n) {
    throw py::value_error("dipole: " + name + " returned a " + which + " component of " + got + ", expected " +
                          std::to_string(n) + " reals, one per geometry");
  }
  return a;
}

}  // namespace

PythonSurface::PythonSurface(py::object callable) : callable_(std::move(callable)) {
  const py::object qualname = py::getattr(callable_, "__qualname__", py::none());
  name_ =
      "the Python function " + (qualname.is_none() ? std::string(py::repr(callable_)) : qualname.cast<std::string>());
}

PythonSurface::~PythonSurface() {
  // The reference is dropped here, under the lock; the member's own destructor runs after the lock
  // is released and then finds nothing to release.
  const py::gil_scoped_acquire held;
  callable_ = py::object();
}

void PythonSurface::evaluate(const dipole::BondGeometries& g, const dipole::InPlaneDipole& out) const {
  const py::gil_scoped_acquire held;
  const std::size_t n = g.r1.size();
  // Counted before the call, so a call that raises counts too.
  ++calls_;
  const py::object result = callable_(copy_of(g.r1), copy_of(g.r2), copy_of(g.cos_hoh));
  // A 2 x n array also passes: its length is 2 and its rows serve as the components.
  if (!py::isinstance<py::sequence>(result) || py::len(result) != 2) {
    throw py::value_error("dipole: " + name_ + " returned " + std::string(py::repr(py::type::of(result))) +
                          ", expected two arrays (bisector, perpendicular) in debye");
  }
  const py::sequence pair = result;
  const py::array_t<double> bisector = component(pair[0], n, "bisector", name_);
  const py::array_t<double> perpendicular = component(pair[1], n, "perpendicular", name_);
  const double* b = bisector.data();
  const double* p = perpendicular.data();
  for (std::size_t i = 0; i < n; ++i) {
    // Checked while copying: a NaN at geometry 3 throws with entries 0 to 2 of the output already
    // written.
    if (!std::isfinite(b[i]) || !std::isfinite(p[i])) {
      throw py::value_error("dipole: " + name_ + " returned a value that is not finite at geometry " +
                            std::to_string(i) + " (r1 " + std::to_string(g.r1[i]) + ", r2 " + std::to_string(g.r2[i]) +
                            " bohr, cos_theta " + std::to_string(g.cos_hoh[i]) + ")");
    }
    out.bisector[i] = b[i];
    out.perpendicular[i] = p[i];
  }
}

}  // namespace wexla::python
