#pragma once
// A dipole surface that is a Python callable, for the line list
// (dipole/surface.h): f(r1, r2, cos_theta) with numpy arrays of the
// geometries (bond lengths in bohr, the cosine of the angle at the central
// atom; copies, which the callable may keep) returns the two in-plane
// components in debye, (bisector, perpendicular), each one value per geometry:
// what --dipole-library's C function computes, vectorised. The line list
// evaluates its surface once per run, with every geometry of its quadrature.
//
// evaluate holds the interpreter while the callable runs (from any thread). An
// exception of the callable is raised to Python as it is; a result that is not
// two arrays of one real per geometry, or a value that is not finite, is a
// ValueError naming the first such geometry, as the library's refusals do.
#include <pybind11/pybind11.h>

#include <atomic>
#include <string>

#include "dipole/surface.h"

namespace wexla::python {

class PythonSurface final : public dipole::Surface {
public:
  explicit PythonSurface(pybind11::object callable);
  ~PythonSurface() override;
  PythonSurface(const PythonSurface&) = delete;
  PythonSurface& operator=(const PythonSurface&) = delete;

  void evaluate(const dipole::BondGeometries& geometries, const dipole::InPlaneDipole& out) const override;
  // "the Python function NAME" (its qualified name, or its repr).
  std::string name() const override { return name_; }
  // How many times the callable was called.
  int calls() const { return calls_.load(); }

private:
  pybind11::object callable_;
  std::string name_;
  mutable std::atomic<int> calls_{0};
};

}  // namespace wexla::python
