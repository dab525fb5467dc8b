#!/usr/bin/env bash
# Times the whole wexla-1 run of a build against the same program built with the
# plain loops of the recursion and of hphi (wexla-1-plain), in the same run, and
# prints both times and their ratio. Each program runs REPEAT times (default 3)
# in a fresh folder; the best time counts. The outputs are compared as well.
# Usage: compare_plain.sh BUILD_DIR    (builds the two targets first)
set -euo pipefail
export LC_ALL=C
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(realpath "$1")
repeat=${REPEAT:-3}
cmake --build "$build" --target wexla-1 wexla-1-plain >/dev/null
fast="$build/wexla-1/wexla-1"
plain="$build/wexla-1/wexla-1-plain"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best wall time in seconds of `repeat` runs of $1, outputs left in $work/$2.
best_time() {
  local bin=$1 name=$2 best="" t0 t1 t
  for _ in $(seq "$repeat"); do
    rm -rf "$work/$name"
    mkdir "$work/$name"
    t0=$(date +%s.%N)
    (cd "$work/$name" && "$bin" </dev/null >/dev/null)
    t1=$(date +%s.%N)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

t_fast=$(best_time "$fast" fast)
t_plain=$(best_time "$plain" plain)
printf 'wexla-1        %8.3f s  (best of %d)\n' "$t_fast" "$repeat"
printf 'wexla-1-plain  %8.3f s  (best of %d)\n' "$t_plain" "$repeat"
awk -v f="$t_fast" -v p="$t_plain" 'BEGIN { printf "ratio fast/plain  %.3f   (speed-up %.1fx)\n", f / p, p / f }'
for f in ck.dat wexla-1.out; do
  if cmp -s "$work/fast/$f" "$work/plain/$f"; then echo "same bytes: $f"; else echo "DIFFERENT: $f"; exit 1; fi
done
