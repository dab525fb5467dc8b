#!/usr/bin/env bash
# Times `wexla-3d --J 3 --limit 2000` against the peer a user would otherwise
# reach for (scipy's eigsh, tol 1e-12, on a numpy action of the same
# Hamiltonian: tools/rovib_reference.py peer), both on one core and on the
# peer's grid: 24 sine points per distance in (1, 3.6) bohr, 30 angular points
# in every k block (for wexla-3d: --nr 24 --nr-primitive 24, a contraction of
# 24 sine points to 24 is the sine grid itself). Checks that the 14 levels of
# J = 3 (both parities) below 2000 cm-1 above the J = 0 ground agree to
# 0.001 cm-1 and prints the time ratio (the peer's eigensolver time of the two
# J = 3 blocks against the whole wexla-3d run, J = 0 block and labels
# included, best of three runs). A benchmark, not a test.
# Usage: rotation_peer_compare.sh [BUILD_DIR]   (default: build)
# Needs /usr/bin/python3 with numpy and scipy (Debian: apt-get install -y python3-scipy).
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$top/build}")
python=${PYTHON:-/usr/bin/python3}
program="$build/wexla-3d/wexla-3d"
peer="$top/wexla-3d/tools/rovib_reference.py"

[ -x "$program" ] || { echo "rotation_peer_compare.sh: $program: not built (cmake --build $build)" >&2; exit 2; }
if ! "$python" -c 'import numpy, scipy.sparse.linalg' 2>/dev/null; then
  echo "rotation_peer_compare.sh: $python lacks numpy or scipy; on Debian: apt-get install -y python3-scipy" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One core for each: the last the process may run on (the first often takes the
# machine's interrupts).
core=$(taskset -pc $$ | sed 's/.*[:,-] *//')
pin=(taskset -c "$core")

echo "== peer: scipy eigsh on the numpy action, one thread (about half a minute per grid variant)"
env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 MKL_NUM_THREADS=1 \
  "${pin[@]}" "$python" "$peer" peer >"$work/peer.txt" || { echo "rotation_peer_compare.sh: the peer failed" >&2; exit 1; }
# The variant with the same number of angular points in every block: the lines before "n - k".
awk '/n - k points/ {exit} {print}' "$work/peer.txt" >"$work/peer_n.txt"
grep -v '^#   parity' "$work/peer_n.txt"
peer_s=$(sed -n 's/.*J = 3 both parities: .* products, \([0-9.]*\) s$/\1/p' "$work/peer_n.txt")

echo "== wexla-3d --J 3 --limit 2000 on the same grid, one thread (best of three runs: the first after the"
echo "   peer pays for the memory the peer left behind)"
ours_s=
for run in 1 2 3; do
  start=$(date +%s.%N)
  "${pin[@]}" "$program" --J 3 --limit 2000 --nr 24 --nr-primitive 24 --r-min 1 --r-max 3.6 --nx 30 --threads 1 \
    --csv >"$work/ours.csv" 2>/dev/null || { echo "rotation_peer_compare.sh: wexla-3d failed" >&2; exit 1; }
  end=$(date +%s.%N)
  s=$(echo "$end - $start" | bc -l)
  echo "   run $run: $s s"
  if [ -z "$ours_s" ] || [ "$(echo "$s < $ours_s" | bc -l)" = 1 ]; then ours_s=$s; fi
done

"$python" - "$work/peer_n.txt" "$work/ours.csv" "$peer_s" "$ours_s" <<'PY'
import csv, sys
peer = {}
for line in open(sys.argv[1]):
    if line.startswith("#   parity"):
        parity, values = line[len("#   parity "):].split(":")
        peer[parity.strip()] = sorted(float(v) for v in values.split())
ours = {}
for r in csv.DictReader(open(sys.argv[2])):
    ours.setdefault(r["parity"], []).append(float(r["above_ground_cm1"]))
worst, ok = 0.0, True
for parity in sorted(set(peer) | set(ours)):
    a, b = sorted(ours.get(parity, [])), peer.get(parity, [])
    if len(a) != len(b):
        print(f"parity {parity}: wexla-3d {len(a)} levels, peer {len(b)}")
        ok = False
    worst = max([worst] + [abs(x - y) for x, y in zip(a, b)])
n = sum(len(v) for v in ours.values())
print(f"{n} levels; largest difference {worst:.5f} cm-1 (the peer prints 4 decimals)")
ok = ok and worst < 1e-3
peer_s, ours_s = float(sys.argv[3]), float(sys.argv[4])
print(f"peer {peer_s:.2f} s, wexla-3d {ours_s:.2f} s: wexla-3d {peer_s / ours_s:.0f} times faster on one core")
sys.exit(0 if ok else 1)
PY
