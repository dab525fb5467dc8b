#!/usr/bin/env bash
# Checks the layout of the C++ files (scripts/check_format.sh), then builds
# everything, checks every include against the layers of the build's links
# (scripts/check_layers.cmake) and runs every test: the sanitizer suite and
# the fuzz targets, the check that a generic x86-64 build writes the same
# bytes, the programs built alone (without GoogleTest and Google Benchmark),
# installed into a prefix and run from there, and the unit and program tests
# (last, so that the output ends with CTest's summary).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
[ -f "$top/.ci/trust.sh" ] || { echo "test.sh: $top/.ci/trust.sh is missing: the sanitizer and fuzz checks cannot run" >&2; exit 1; }

echo "== Layout: every C++ file as .clang-format says"
bash "$top/scripts/check_format.sh"

echo "== Release build (-march=native, warnings as errors)"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWEXLA_WERROR=ON >/dev/null
cmake --build "$top/build" -j "$jobs"

echo "== Layers: every include within the links of the build (README, \"Layout\")"
cmake -D WEXLA_LAYERS="$top/build/wexla_layers.cmake" -P "$top/scripts/check_layers.cmake"

echo "== Generic x86-64 build: the same bytes as the native build"
cmake -S "$top" -B "$top/build-generic" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWEXLA_WERROR=ON \
  -DWEXLA_ARCH=x86-64 >/dev/null
cmake --build "$top/build-generic" -j "$jobs" --target wexla-1 wexla-3d
"$top/wexla-1/tools/same_bytes.sh" "$top/build/wexla-1/wexla-1" "$top/build-generic/wexla-1/wexla-1"
echo "== The same bytes when the C library takes the paths of a processor without AVX2 and FMA"
"$top/wexla-1/tools/same_bytes.sh" "$top/build/wexla-1/wexla-1" "$top/build-generic/wexla-1/wexla-1" \
  GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX,-AVX512F
# wexla-3d's default run: native vectors and every core against generic vectors,
# one thread and the C library on the paths of a processor without AVX2 and FMA.
native_3d=$("$top/build/wexla-3d/wexla-3d" --json)
generic_3d=$(GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX,-AVX512F "$top/build-generic/wexla-3d/wexla-3d" --json --threads 1)
[ "$native_3d" = "$generic_3d" ] || { echo "test.sh: wexla-3d's generic one-thread run differs from the native run" >&2; exit 1; }
echo "   wexla-3d: the same $(printf '%s' "$native_3d" | wc -c) bytes of JSON"

echo "== The programs alone: no GoogleTest, no Google Benchmark; installed into a prefix and run from there"
alone="$top/build-alone"
cmake -S "$top" -B "$alone" -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release -DWEXLA_WERROR=ON \
  -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build "$alone" -j "$jobs"
# Neither linked nor included: no library in the build rules, no header in the
# compiler's dependency lists.
if grep -qiE 'gtest|benchmark' "$alone/build.ninja" || ninja -C "$alone" -t deps | grep -qE '/gtest/|/benchmark/'; then
  echo "test.sh: the build of the programs alone uses GoogleTest or Google Benchmark" >&2
  exit 1
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$alone" --prefix "$prefix" >/dev/null
for program in wexla-1 wexla-2 wexla-levels wexla-3d; do
  [ -x "$prefix/bin/$program" ] || { echo "test.sh: $program is not installed in $prefix/bin" >&2; exit 1; }
done
"$top/wexla-1/tools/same_bytes.sh" "$top/build/wexla-1/wexla-1" "$prefix/bin/wexla-1"
mkdir "$prefix/run"
(cd "$prefix/run" && "$prefix/bin/wexla-1" && echo 10000 | "$prefix/bin/wexla-2" >/dev/null &&
  "$prefix/bin/wexla-levels" --csv | grep -c '^level,') | sed 's/^/   installed programs: levels below 30000 cm-1: /'
"$prefix/bin/wexla-3d" --nr 10 --nr-primitive 60 --nx 16 --limit 8000 --threads 1 --csv | tail -n +2 | wc -l |
  sed 's/^/   installed wexla-3d, small grid: levels up to 8000 cm-1 above the lowest: /'

echo "== Sanitizers and fuzzing"
bash "$top/.ci/trust.sh"

echo "== Unit and program tests"
ctest --test-dir "$top/build" -j "$jobs" --output-on-failure
