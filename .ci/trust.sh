#!/usr/bin/env bash
# Trust checks, run after the normal build and tests:
#   (a) the whole test suite built with clang, AddressSanitizer and UBSan
#       with float-cast-overflow (a double converted to an integer that
#       cannot hold it, which GCC's UBSan does not check;
#       -fno-sanitize-recover), through ctest;
#   (b) the programs under that build: wexla-1 (10000 steps), then
#       `echo 10000 | wexla-2`, and wexla-3d on its default grid (its CSV the
#       Release build's), with any sanitizer report failing the run;
#   (c) the libFuzzer targets built with clang and run for a bounded time each
#       (leak detection on), failing on any crash, sanitizer report or leak.
# Exits non-zero on the first failure. WEXLA_FUZZ_SECONDS overrides the 60 s.
# Installs nothing: a missing tool or runtime fails the run, naming it and its
# Debian package. `trust.sh --tools` only checks the tools (status 0 or 1).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
fuzz_seconds=${WEXLA_FUZZ_SECONDS:-60}
san_build="$top/build-sanitize"
fuzz_build="$top/build-fuzz"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

say() { echo "== trust: $*"; }
fail() { echo "== trust: FAILED: $*" >&2; exit 1; }
t0=$SECONDS
elapsed() { echo "   ($((SECONDS - t0)) s so far)"; }

# Tools. The fuzz targets need clang++ with its sanitizer and fuzzer runtimes:
# the probe links a fuzz entry point with them.
missing=()
for tool in cmake:cmake ninja:ninja-build g++:g++ clang++:clang; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool%%:*} (Debian package ${tool#*:})")
done
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if command -v clang++ >/dev/null &&
   ! echo "$probe" | clang++ -x c++ -fsanitize=fuzzer,address - -o /dev/null 2>/dev/null; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  missing+=("the sanitizer and fuzzer runtimes of clang $major (Debian package libclang-rt-$major-dev)")
fi
if [ ${#missing[@]} -gt 0 ]; then
  for m in "${missing[@]}"; do echo "== trust: missing: $m" >&2; done
  fail "tools missing (.ci/run installs them with apt-get)"
fi
[ "${1:-}" = --tools ] && exit 0

# (a) Sanitizer build of everything with clang, asserts kept on (-O2 -g, no
# NDEBUG). A folder configured with another compiler is started afresh.
say "(a) configure and build the whole tree with clang and -DWEXLA_SANITIZE=ON in $san_build"
if [ -f "$san_build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$san_build/CMakeCache.txt"; then
  rm -rf "$san_build"
fi
cmake -S "$top" -B "$san_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DWEXLA_SANITIZE=ON -DWEXLA_WERROR=ON >/dev/null \
  || fail "configure of the sanitizer build"
cmake --build "$san_build" -j "$jobs" >"$san_build.log" 2>&1 || { tail -n 40 "$san_build.log"; fail "sanitizer build"; }
elapsed
say "(a) the test suite under ASan+UBSan (clang, float-cast-overflow included)"
ctest --test-dir "$san_build" -j "$jobs" --output-on-failure || fail "test suite under the sanitizers"
elapsed

# (b) Both programs, full size, under the sanitizers: wexla-1 against the
# Release build's (same_bytes.sh: status 0, nothing on the error stream, the
# same ck.dat and log), then wexla-2 on the Release run's ck.dat.
for prog in wexla-1/wexla-1 wexla-2/wexla-2; do
  [ -x "$san_build/$prog" ] || fail "$san_build/$prog was not built"
done
release="$top/build/wexla-1/wexla-1"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWEXLA_WERROR=ON >/dev/null \
  || fail "configure of the Release build"
cmake --build "$top/build" -j "$jobs" --target wexla-1 >/dev/null || fail "Release build of wexla-1"
say "(b) wexla-1 (grids and 10000 Lanczos steps) under the sanitizers, against the Release build"
start=$SECONDS
"$top/wexla-1/tools/same_bytes.sh" "$release" "$san_build/wexla-1/wexla-1" \
  || fail "wexla-1 of the sanitizer build failed or differs from the Release build's"
echo "   wexla-1 under the sanitizers: $((SECONDS - start)) s"
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
(cd "$run" && "$release" </dev/null) || fail "Release wexla-1 in $run"
size=$(stat -c %s "$run/ck.dat")
[ "$size" -eq 360000 ] || fail "ck.dat holds $size bytes, expected 360000"
say "(b) echo 10000 | wexla-2 under the sanitizers"
start=$SECONDS
rc=0
(cd "$run" && echo 10000 | "$san_build/wexla-2/wexla-2" >wexla-2.prompt 2>wexla-2.err) || rc=$?
[ "$rc" -eq 0 ] || { cat "$run/wexla-2.err"; fail "wexla-2 ended with status $rc"; }
if grep -qE 'ERROR: |runtime error|Sanitizer' "$run/wexla-2.err"; then cat "$run/wexla-2.err"; fail "wexla-2 sanitizer report"; fi
lines=$(wc -l <"$run/wexla-2.out")
[ "$lines" -eq 10002 ] || fail "wexla-2.out has $lines lines, expected 10002"
echo "   wexla-2: status 0, 10002 report lines, $((SECONDS - start)) s"
[ -s "$run/wexla-2.err" ] && { echo "   wexla-2 error stream (warnings):"; sed -n '1,5p' "$run/wexla-2.err"; }
elapsed

say "(b) wexla-3d (default grid, every thread it takes) under the sanitizers, against the Release build"
[ -x "$san_build/wexla-3d/wexla-3d" ] || fail "$san_build/wexla-3d/wexla-3d was not built"
[ -x "$top/build/wexla-3d/wexla-3d" ] || cmake --build "$top/build" -j "$jobs" --target wexla-3d >/dev/null
start=$SECONDS
rc=0
(cd "$run" && "$san_build/wexla-3d/wexla-3d" --csv >wexla-3d.csv 2>wexla-3d.err) || rc=$?
[ "$rc" -eq 0 ] || { cat "$run/wexla-3d.err"; fail "wexla-3d ended with status $rc"; }
[ -s "$run/wexla-3d.err" ] && { cat "$run/wexla-3d.err"; fail "wexla-3d wrote to the error stream"; }
"$top/build/wexla-3d/wexla-3d" --csv | cmp -s - "$run/wexla-3d.csv" || fail "wexla-3d under the sanitizers differs from the Release build"
echo "   wexla-3d: status 0, $(($(wc -l <"$run/wexla-3d.csv") - 1)) levels, the same CSV as the Release build, $((SECONDS - start)) s"
elapsed

# (c) Fuzz targets with clang, each for a bounded time, in parallel. They need
# no test framework: the build leaves the tests out.
say "(c) configure and build the fuzz targets with clang in $fuzz_build"
CXX=clang++ cmake -S "$top" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DWEXLA_FUZZ=ON -DWEXLA_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null \
  || fail "configure of the fuzz build"
cmake --build "$fuzz_build" -j "$jobs" --target fuzz_targets >"$fuzz_build.log" 2>&1 \
  || { tail -n 40 "$fuzz_build.log"; fail "fuzz build"; }
targets=()
for t in ckdat kl report; do
  [ -x "$fuzz_build/fuzz/${t}_fuzz" ] || fail "fuzz target ${t}_fuzz was not built"
  targets+=("$t")
done
fz=$(mktemp -d)
trap 'rm -rf "$run" "$fz"' EXIT
say "(c) running ${targets[*]} for ${fuzz_seconds} s each (leak detection on)"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$fz/$t/corpus" "$fz/$t/artifacts"
  cp "$top/fuzz/corpus/$t/"* "$fz/$t/corpus/"
  "$fuzz_build/fuzz/${t}_fuzz" -max_total_time="$fuzz_seconds" -detect_leaks=1 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$fz/$t/artifacts/" "$fz/$t/corpus" >"$fz/$t/log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$fz/$t/log")
  if [ "$rc" -ne 0 ] || compgen -G "$fz/$t/artifacts/*" >/dev/null; then
    echo "   ${t}_fuzz: FINDING (status $rc) after ${runs:-?} runs"
    grep -E '_fuzz: |ERROR|SUMMARY|runtime error' "$fz/$t/log" | head -n 20
    for a in "$fz/$t/artifacts/"*; do
      [ -e "$a" ] || continue
      echo "   input $(basename "$a"):"; head -c 512 "$a" | xxd | head -n 16
    done
    status=1
  else
    echo "   ${t}_fuzz: ${runs} runs in ${fuzz_seconds} s, no finding"
  fi
done
[ "$status" -eq 0 ] || fail "fuzzing found a crash, a sanitizer report or a leak"
elapsed
say "all trust checks passed"
