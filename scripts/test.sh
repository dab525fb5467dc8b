#!/usr/bin/env bash
# Builds everything and runs every test: the sanitizer suite and the fuzz targets,
# the check that a generic x86-64 build writes the same bytes, and the unit and
# program tests (last, so that the output ends with CTest's summary).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

echo "== Release build (-march=native, warnings as errors)"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWEXLA_WERROR=ON >/dev/null
cmake --build "$top/build" -j "$jobs"

echo "== Generic x86-64 build: the same bytes as the native build"
cmake -S "$top" -B "$top/build-generic" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWEXLA_WERROR=ON \
  -DWEXLA_ARCH=x86-64 >/dev/null
cmake --build "$top/build-generic" -j "$jobs" --target wexla-1
"$top/wexla-1/tools/same_bytes.sh" "$top/build/wexla-1/wexla-1" "$top/build-generic/wexla-1/wexla-1"
echo "== The same bytes when the C library takes the paths of a processor without AVX2 and FMA"
"$top/wexla-1/tools/same_bytes.sh" "$top/build/wexla-1/wexla-1" "$top/build-generic/wexla-1/wexla-1" \
  GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX,-AVX512F

if [ -x "$top/.ci/trust.sh" ] || [ -f "$top/.ci/trust.sh" ]; then
  echo "== Sanitizers and fuzzing"
  bash "$top/.ci/trust.sh"
fi

echo "== Unit and program tests"
ctest --test-dir "$top/build" -j "$jobs" --output-on-failure
