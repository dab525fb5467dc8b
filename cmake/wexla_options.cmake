# Build policy shared by every target.
#
# Floating point is part of the output: no fused multiply-add (it would change
# the rounding of every sum), no fast-math reordering. These flags are applied
# to every target of the tree, whatever the build type.
option(WEXLA_WERROR "Treat compiler warnings as errors" OFF)
set(WEXLA_ARCH "native" CACHE STRING
    "Value of -march (native, x86-64, ...); empty for the compiler's default")
option(WEXLA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_compile_options(-ffp-contract=off)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
if(WEXLA_WERROR)
  add_compile_options(-Werror)
endif()
if(WEXLA_ARCH)
  add_compile_options(-march=${WEXLA_ARCH})
endif()
# With clang the undefined-behaviour checks include float-cast-overflow (a
# double converted to an integer type that cannot hold it), which GCC's set
# lacks.
if(WEXLA_SANITIZE)
  set(wexla_sanitizers address,undefined)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    string(APPEND wexla_sanitizers ",float-cast-overflow")
  endif()
  add_compile_options(-fsanitize=${wexla_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${wexla_sanitizers} -fno-sanitize-recover=all)
endif()

# wexla_test(NAME SOURCES... LIBS ...): one GoogleTest executable with the test
# support library, registered with CTest: each test on its own, and the whole
# executable once more in a shuffled order (NAME.shuffled, seed 1), for the
# tests of one process must give the same results in any order; nothing when
# BUILD_TESTING is OFF.
function(wexla_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # The whole binary once more in a shuffled order: no test may depend on
  # another's leftovers (a constants record completed, a static filled). Not
  # in the sanitizer build, whose run of every test is its point and which is
  # several times slower.
  if(NOT WEXLA_SANITIZE)
    add_test(NAME ${name}.shuffled COMMAND ${name} --gtest_shuffle --gtest_random_seed=1)
  endif()
endfunction()
