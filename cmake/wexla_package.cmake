# Installation and packages. Each program installs itself into bin/ with one
# line beside its add_executable, `install(TARGETS <program>)`; `cmake --install`
# copies them, `cpack` packs them with the project's version as
# wexla-<version>-Linux.tar.gz and wexla_<version>_<arch>.deb.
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
include(CPack)
