#pragma once
// A vector whose values are left uninitialised when it is sized: its pages
// are touched only where it is written. For work sized for the most steps a
// block may take (max_steps) of which a run uses the steps it takes: a
// zeroed vector of 20000 steps faults in and clears all its pages, an
// untouched one only those of the steps written. The caller writes every
// value before it reads it.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace wexla::lanczos {

// The standard allocator, but value-initialisation without arguments
// becomes default-initialisation (nothing, for the arithmetic types).
template <class T>
struct LeaveUninitialised : std::allocator<T> {
  static_assert(std::is_trivially_default_constructible_v<T>, "only for values with nothing to construct");
  template <class U>
  struct rebind {
    using other = LeaveUninitialised<U>;
  };
  LeaveUninitialised() = default;
  template <class U>
  LeaveUninitialised(const LeaveUninitialised<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using Untouched = std::vector<T, LeaveUninitialised<T>>;

}  // namespace wexla::lanczos
