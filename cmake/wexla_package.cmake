# Installation and packages. Each program installs itself into bin/ with one
# line beside its add_executable, `install(TARGETS <program>)`, in the
# component "programs" (the default component of the tree, top
# CMakeLists.txt); the Python module installs itself into the interpreter's
# site folder in the component "python" (python/CMakeLists.txt).
# `cmake --install` copies both, `cpack` packs them with the project's version:
# wexla-<version>-Linux.tar.gz holds both, and each component is a .deb of its
# own, wexla_<version>_<arch>.deb (the programs) and
# python3-wexla_<version>_<arch>.deb (the module, for the Python it was built
# for).
#
# The default -march=native binaries run only on processors like the build
# machine's: configure a build for packages with -DWEXLA_ARCH=x86-64 (the same
# bytes of output, see the README).
set(CPACK_PACKAGE_NAME wexla)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Vibrational levels of water: wexla-1 (stretching Lanczos), wexla-2 (its spectrum), wexla-levels (the table), \
wexla-3d (J = 0 levels with the bend)")
set(CPACK_PACKAGE_CONTACT "wexla developers")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The C and C++ runtime libraries the programs link, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME wexla)
if(WEXLA_PYTHON_MODULE_BUILT)
  set(CPACK_COMPONENTS_ALL programs python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-wexla)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The second line of the package's description (the first is the summary above).
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
      "The Python module wexla (import wexla): the levels of wexla-3d as pandas DataFrames and numpy arrays, the \
same numbers, for Python ${WEXLA_PYTHON_VERSION}")
  # The module is built for one minor version of Python 3 (its ABI).
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${WEXLA_PYTHON_VERSION}), python3 (<< ${WEXLA_PYTHON_NEXT_VERSION}), python3-numpy")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS python3-pandas)
else()
  set(CPACK_COMPONENTS_ALL programs)
endif()
include(CPack)
