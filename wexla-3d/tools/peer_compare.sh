#!/usr/bin/env bash
# Times wexla-3d against the peer a user would otherwise reach for (scipy's
# restarted Lanczos eigsh on a numpy Hamiltonian action, tools/peer_eigsh.py)
# on the same default grid, each with one thread and with every core (wexla-3d
# choosing its thread count itself, as by default), checks
# that the lowest LEVELS levels agree to 0.01 cm-1 and prints the time ratios.
# A benchmark, not a test.
# Usage: peer_compare.sh [--isotopologue NAME] [BUILD_DIR [LEVELS]]   (default: H2O, build, 40)
# With --isotopologue both run the molecule's default grid of --limit 12000
# (wexla-3d given it explicitly): the symmetric basis with its masses, or the
# full grid of a molecule with unequal end masses.
# Needs /usr/bin/python3 with numpy and scipy (Debian: apt-get install -y python3-scipy).
set -uo pipefail
molecule=()
if [ "${1:-}" = --isotopologue ]; then
  molecule=(--isotopologue "$2")
  shift 2
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$top/build}")
levels=${2:-40}
python=${PYTHON:-/usr/bin/python3}
program="$build/wexla-3d/wexla-3d"
dump="$build/wexla-3d/wexla3d-dump-grid"
peer="$top/wexla-3d/tools/peer_eigsh.py"
cores=$(nproc)

for exe in "$program" "$dump"; do
  [ -x "$exe" ] || { echo "peer_compare.sh: $exe: not built (cmake --build $build)" >&2; exit 2; }
done
if ! "$python" -c 'import numpy, scipy.sparse.linalg' 2>/dev/null; then
  echo "peer_compare.sh: $python lacks numpy or scipy; on Debian: apt-get install -y python3-scipy" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grid=()
if [ ${#molecule[@]} -eq 0 ]; then
  "$dump" "$work/grid.txt" || exit 2
else
  # The molecule's default grid, read from its JSON.
  line=$("$program" "${molecule[@]}" --limit 0 --json | grep '"grid":') || { echo "peer_compare.sh: wexla-3d failed" >&2; exit 1; }
  nr=$(echo "$line" | sed 's/.*"nr": \([0-9]*\).*/\1/')
  nx=$(echo "$line" | sed 's/.*"nx": \([0-9]*\).*/\1/')
  nr2=$nr
  case $line in *'"nr2"'*) nr2=$(echo "$line" | sed 's/.*"nr2": \([0-9]*\).*/\1/') ;; esac
  "$dump" "$work/grid.txt" "${molecule[1]}" "$nr" "$nr2" "$nx" || exit 2
  if [ "$nr" = "$nr2" ] && ! grep -q '^nr2 ' "$work/grid.txt"; then
    grid=("${molecule[@]}" --nr "$nr" --nx "$nx")
  else
    grid=("${molecule[@]}" --nr1 "$nr" --nr2 "$nr2" --nx "$nx")
  fi
fi

now() { date +%s.%N; }

# The peer: BLAS threads set for the run; the machine's OpenBLAS core and cache
# overrides are left out of this command only.
run_peer() {
  local threads=$1 out=$2
  env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE \
    OPENBLAS_NUM_THREADS="$threads" OMP_NUM_THREADS="$threads" MKL_NUM_THREADS="$threads" \
    "$python" "$peer" "$work/grid.txt" "$levels" >"$out" || { echo "peer_compare.sh: the peer failed" >&2; exit 1; }
}
run_peer 1 "$work/peer1.txt"
run_peer "$cores" "$work/peerN.txt"
peer1=$(awk '$1 == "seconds" {print $2}' "$work/peer1.txt")
peerN=$(awk '$1 == "seconds" {print $2}' "$work/peerN.txt")

# The energy limit above the lowest level that covers the peer's levels.
limit=$(awk '$1 != "seconds" {e[n++] = $1} END {printf "%.6f", e[n-1] - e[0] + 0.05}' "$work/peer1.txt")

# wexla-3d with THREADS threads, or with its own choice on this machine's cores
# when THREADS is "default".
run_program() {
  local threads=$1 out=$2 start end opts=()
  [ "$threads" = default ] || opts=(--threads "$threads")
  start=$(now)
  "$program" "${grid[@]}" --limit "$limit" "${opts[@]}" --csv >"$out" || { echo "peer_compare.sh: wexla-3d failed" >&2; exit 1; }
  end=$(now)
  echo "$end - $start" | bc -l
}
ours1=$(run_program 1 "$work/ours1.csv")
oursN=$(run_program default "$work/oursN.csv")

# Compare: the lowest LEVELS energies and labels of each run against the peer's.
compare() {
  awk -F, -v levels="$levels" '
    FNR == 1 && FILENAME ~ /csv$/ { for (c = 1; c <= NF; ++c) col[$c] = c; next }
    FILENAME ~ /csv$/ { if (m < levels) { ours[m] = $col["energy_cm1"]; osym[m] = $col["symmetry"]; ++m }; next }
    { split($0, f, " ") }
    f[1] != "seconds" { peer[p] = f[1]; psym[p] = f[2]; ++p }
    END {
      worst = 0; bad = 0
      if (m < levels) { printf "  wexla-3d reported %d levels, fewer than %d\n", m, levels; bad = 1 }
      for (q = 0; q < levels && q < m; ++q) {
        d = ours[q] - peer[q]; if (d < 0) d = -d
        if (d > worst) worst = d
        if (osym[q] != psym[q]) { printf "  level %d: symmetry %s here, %s in the peer\n", q + 1, osym[q], psym[q]; bad = 1 }
      }
      printf "  largest difference of the lowest %d levels: %.4f cm-1\n", levels, worst
      exit (bad || worst > 0.01) ? 1 : 0
    }' "$work/peer1.txt" "$1"
}
status=0
echo "wexla-3d${molecule[1]:+ (${molecule[1]})} against scipy eigsh on the default grid (lowest $levels levels, --limit $limit cm-1)"
echo "one thread:"
compare "$work/ours1.csv" || status=1
echo "all $cores cores (wexla-3d's default thread count):"
compare "$work/oursN.csv" || status=1
cmp -s "$work/ours1.csv" "$work/oursN.csv" && echo "  wexla-3d: the same CSV bytes for 1 and $cores threads" ||
  { echo "  wexla-3d: the CSV differs between 1 and $cores threads"; status=1; }

printf '%-28s %10s %10s\n' "" "1 thread" "$cores threads"
printf '%-28s %9.3fs %9.3fs\n' "peer (eigsh, numpy action)" "$peer1" "$peerN"
printf '%-28s %9.3fs %9.3fs\n' "wexla-3d (whole run)" "$ours1" "$oursN"
printf '%-28s %9.1fx %9.1fx\n' "ratio peer / wexla-3d" "$(echo "$peer1 / $ours1" | bc -l)" "$(echo "$peerN / $oursN" | bc -l)"
[ "$status" -eq 0 ] && echo "levels agree to 0.01 cm-1" || echo "FAILED: levels or labels disagree"
exit "$status"
