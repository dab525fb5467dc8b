#pragma once
// A dipole moment surface of a triatomic A1-A2-A3 with central atom A2 (water:
// H, O, H), evaluated for whole arrays of geometries.
//
// Input, per geometry: the bond lengths r1 = |A2->A1| and r2 = |A2->A3| (bohr)
// and cos_hoh, the cosine of the angle A1-A2-A3. Output: the two components of
// the dipole in the molecular plane, in debye:
//   bisector       along the bisector of the two bond directions, positive from
//                  the central atom toward the end atoms' side;
//   perpendicular  perpendicular to the bisector in the plane, positive toward
//                  atom 1's side.
// The component out of the plane is zero by symmetry. The library's interface
// for a user's surface (library.h) and the built-in model (charges.h) take the
// same arrays; a caller converts the components to its own frame
// (body_frame.h).
//
// evaluate(geometries, out) fills out.bisector[i], out.perpendicular[i] for
// every i; all spans have the same length (the caller's precondition). A
// surface whose values cannot be used (an error code, a value that is not
// finite) stops the run through common/fatal.h's io_error, naming the surface.
// Calls are meant to be few and large (one per run and basis): a surface may
// cross a language boundary on every call.
#include <span>
#include <string>

namespace wexla::dipole {

struct BondGeometries {
  std::span<const double> r1;       // bohr
  std::span<const double> r2;       // bohr
  std::span<const double> cos_hoh;  // cosine of the angle at the central atom
};

struct InPlaneDipole {
  std::span<double> bisector;       // debye
  std::span<double> perpendicular;  // debye
};

class Surface {
public:
  virtual ~Surface() = default;
  virtual void evaluate(const BondGeometries& geometries, const InPlaneDipole& out) const = 0;
  // What the surface is, for messages and provenance: "charges", a library's path.
  virtual std::string name() const = 0;
};

}  // namespace wexla::dipole
