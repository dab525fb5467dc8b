#!/usr/bin/env bash
# Times wexla-3d's rotational run against the peer a user would otherwise reach
# for (scipy's restarted Lanczos eigsh, tol 1e-12, on a numpy action of the
# same Hamiltonian: tools/peer_eigsh_rotation.py) on one core: both parity
# blocks of J on the default grid, every level up to LIMIT cm-1 above the J = 0
# ground level. Both run in this one call pinned to one core (the last the
# process may run on: the first often takes the machine's interrupts), the
# peer with its BLAS on one thread, wexla-3d with --threads 1. Checks that the
# two find the same levels of each parity (the same count, energies within TOL
# cm-1, beyond the rounding of 6 decimals where a side prints no more) and
# prints the time ratio peer / wexla-3d: the peer's eigensolver calls (the
# J = 0 ground's included) against wexla-3d's whole run (grids, the J = 0
# block, both blocks of J, labels, output), its first run and the best of three.
# A benchmark, not a test.
# Usage: peer_compare_rotation.sh [BUILD_DIR [J [LIMIT [TOL]]]]   (default: build, 3, 2000, 1e-6)
# The program side is `wexla-3d --J J --limit LIMIT --threads 1 --csv`.
# Needs /usr/bin/python3 with numpy and scipy (Debian: apt-get install -y python3-scipy) and taskset.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$top/build}")
j=${2:-3}
limit=${3:-2000}
tol=${4:-1e-6}
python=${PYTHON:-/usr/bin/python3}
program="$build/wexla-3d/wexla-3d"
dump="$build/wexla-3d/wexla3d-dump-grid"
peer="$top/wexla-3d/tools/peer_eigsh_rotation.py"

for exe in "$program" "$dump"; do
  [ -x "$exe" ] || { echo "peer_compare_rotation.sh: $exe: not built (cmake --build $build)" >&2; exit 2; }
done
if ! "$python" -c 'import numpy, scipy.sparse.linalg' 2>/dev/null; then
  echo "peer_compare_rotation.sh: $python lacks numpy or scipy; on Debian: apt-get install -y python3-scipy" >&2
  exit 2
fi
command -v taskset >/dev/null || { echo "peer_compare_rotation.sh: taskset not found (util-linux)" >&2; exit 2; }

core=$(taskset -pc $$ | sed 's/.*[:,-] *//')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$dump" --J "$j" "$work/grid.txt" || exit 2

now() { date +%s.%N; }

# The peer on that core, its BLAS on one thread; the machine's OpenBLAS core and
# cache overrides are left out of this command only.
env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 MKL_NUM_THREADS=1 \
  taskset -c "$core" "$python" "$peer" "$work/grid.txt" "$limit" >"$work/peer.txt" ||
  { echo "peer_compare_rotation.sh: the peer failed" >&2; exit 1; }
peer_seconds=$(awk '$1 == "seconds" {print $2}' "$work/peer.txt")
peer_products=$(awk '$1 == "products" {print $2}' "$work/peer.txt")

# wexla-3d on the same core with one thread.
side="wexla-3d --J $j --limit $limit --threads 1 --csv"
run=("$program" --J "$j" --limit "$limit" --threads 1 --csv)
# Three runs: the first meets memory the kernel has still to prepare (its
# system time can be half a second more), the best is the steady figure.
runs=()
for round in 1 2 3; do
  start=$(now)
  taskset -c "$core" "${run[@]}" >"$work/ours$round.csv" || { echo "peer_compare_rotation.sh: $side failed" >&2; exit 1; }
  end=$(now)
  runs+=("$(echo "$end - $start" | bc -l)")
done
cmp -s "$work/ours1.csv" "$work/ours2.csv" && cmp -s "$work/ours1.csv" "$work/ours3.csv" ||
  { echo "peer_compare_rotation.sh: the three runs of $side printed different levels" >&2; exit 1; }
cp "$work/ours1.csv" "$work/ours.csv"
first=${runs[0]}
best=$(printf '%s\n' "${runs[@]}" | sort -g | head -1)

echo "rotational blocks of J = $j (both parities) up to $limit cm-1 above the J = 0 ground, core $core"
echo "program side: $side"
grep '^# block' "$work/peer.txt" | sed 's/^# /  peer /'

# Compare, parity by parity: the count of levels and each energy (absolute and
# above the ground), in ascending order.
awk -v j="$j" -v tol="$tol" '
  FILENAME ~ /csv$/ && FNR == 1 { for (c = 1; c <= NF; ++c) col[$c] = c; next }
  FILENAME ~ /csv$/ {
    if ($col["J"] != j) next
    above = ("above_ground_cm1" in col) ? $col["above_ground_cm1"] : $col["above_lowest_cm1"]
    p = $col["parity"]; ours_e[p, no[p]] = $col["energy_cm1"]; ours_a[p, no[p]] = above; ++no[p]; next
  }
  $1 ~ /^#/ || $1 == "products" || $1 == "seconds" { next }
  { p = $2; peer_e[p, np_[p]] = $3; peer_a[p, np_[p]] = $4; ++np_[p] }
  END {
    bad = 0; worst = 0
    split("+ -", parities, " ")
    for (q = 1; q <= 2; ++q) {
      p = parities[q]
      printf "  parity %s: %d levels here, %d in the peer\n", p, no[p] + 0, np_[p] + 0
      if (no[p] + 0 != np_[p] + 0) bad = 1
      for (m = 0; m < no[p] && m < np_[p]; ++m) {
        d = ours_e[p, m] - peer_e[p, m]; if (d < 0) d = -d; if (d > worst) worst = d
        d = ours_a[p, m] - peer_a[p, m]; if (d < 0) d = -d; if (d > worst) worst = d
      }
    }
    # A side printing 6 decimals only: half its last digit comes on top of TOL.
    printf "  largest difference: %.2e cm-1 (allowed %s, + 5e-7 for a side printing 6 decimals)\n", worst, tol
    exit (bad || worst > tol + 5e-7) ? 1 : 0
  }' FS=, "$work/ours.csv" FS=' ' "$work/peer.txt"
status=$?

printf '%-44s %9.3fs (%s products)\n' "peer (eigsh tol 1e-12, numpy action)" "$peer_seconds" "$peer_products"
printf '%-44s %9.3fs first, %.3fs best of 3\n' "wexla-3d side (whole run)" "$first" "$best"
printf '%-44s %9.1fx first, %.1fx best of 3\n' "ratio peer / wexla-3d, one core" "$(echo "$peer_seconds / $first" | bc -l)" \
  "$(echo "$peer_seconds / $best" | bc -l)"
[ "$status" -eq 0 ] && echo "levels agree to $tol cm-1" || echo "FAILED: the levels disagree"
exit "$status"
