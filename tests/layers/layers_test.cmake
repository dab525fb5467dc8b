# The layers check on a fixture tree (fixture/): configured with the tree's
# own cmake/wexla_layers.cmake, then checked; the check must fail naming the
# four includes that cross a layer, each with its rule, and none of the
# includes the links allow.
#
#   cmake -D TOP=SOURCE -D WORK=FOLDER -D GENERATOR=... -D CXX=... -P layers_test.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${TOP}/tests/layers/fixture" -B "${WORK}" -G "${GENERATOR}"
          "-DCMAKE_CXX_COMPILER=${CXX}" "-DWEXLA_LAYERS_MODULE=${TOP}/cmake/wexla_layers.cmake"
  RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "layers_test: the fixture does not configure:\n${out}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -D "WEXLA_LAYERS=${WORK}/wexla_layers.cmake" -P "${TOP}/scripts/check_layers.cmake"
  RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "[ \n]+" " " text "${out}")
set(expected
    "low/up.cpp \\(target low\\) includes \"high/high.h\", a file of high, which low does not link"
    "high/bad.cpp \\(target high\\) includes \"low/low.h\", a file of low, which high does not link"
    "prog/core.cpp \\(target prog_core\\) includes \"prog/app.h\", a file of the executable prog"
    "other/main.cpp includes \"prog/core.h\", a file of the program folder prog/"
    "check_layers: 4 include\\(s\\) cross a layer")
set(failed FALSE)
if(checked EQUAL 0)
  message(SEND_ERROR "layers_test: the check passed the fixture's four crossing includes")
  set(failed TRUE)
endif()
foreach(pattern IN LISTS expected)
  if(NOT text MATCHES "${pattern}")
    message(SEND_ERROR "layers_test: the check did not say: ${pattern}")
    set(failed TRUE)
  endif()
endforeach()
foreach(allowed mid/mid.cpp high/high.cpp prog/main.cpp mid/mid.h high/high.h)
  if(text MATCHES "check_layers: ${allowed} ")
    message(SEND_ERROR "layers_test: the check refused an include of ${allowed} that the links allow")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "layers_test: the check's output was:\n${out}")
endif()
