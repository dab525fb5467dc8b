#!/usr/bin/env bash
# Builds the programs and runs the main job in ./run: wexla-1 (grids and 10000
# Lanczos steps), then wexla-2 with kl = 10000, then the table of levels; then
# wexla-3d (the bend included) with its defaults in ./run/3d; then its
# rotational levels of J = 0 to 3 up to 2000 cm-1 in ./run/3d-rotation.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
run="$top/run"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target wexla-1 wexla-2 wexla-levels

mkdir -p "$run"
cd "$run"
# Wall time of each program by the shell's own timer.
TIMEFORMAT="   %R s"
echo "== wexla-1 (grids, 10000 Lanczos steps) in $run"
time "$build/wexla-1/wexla-1"
echo "== wexla-2 with kl = 10000"
time (echo 10000 | "$build/wexla-2/wexla-2" >/dev/null)
echo
echo "Lowest level lines of wexla-2.out (index, energy in cm-1, first and last eigenvector component, projection of the component sums):"
sed -n '3,12p' wexla-2.out
echo
echo "== wexla-levels: the distinct converged levels below 30000 cm-1"
"$build/wexla-levels/wexla-levels" --svg-spectrum spectrum.svg --svg-convergence convergence.svg | head -n 50
echo
echo "Files in $run:"
echo "  wexla-1.out       log of wexla-1 (grids, potential minimum, one line per Lanczos step)"
echo "  ck.dat            Lanczos coefficients, 10000 records of 36 bytes"
echo "  check.dat         empty"
echo "  wexla-2.out       report of wexla-2: one line per eigenvalue of the 10000 x 10000 Lanczos matrix"
echo "  spectrum.svg      stick spectrum of the levels (open in a browser)"
echo "  convergence.svg   Lanczos convergence diagram (open in a browser)"

# Second part: wexla-3d, the J = 0 levels with the bend included, on its
# default grid and all cores, in ./run/3d.
echo
echo "== wexla-3d: the J = 0 levels of water, bend included, up to 12000 cm-1 above the lowest"
cmake --build "$build" --target wexla-3d >/dev/null
mkdir -p "$run/3d"
cd "$run/3d"
time "$build/wexla-3d/wexla-3d" --svg-spectrum spectrum.svg --svg-wavefunction 2 --svg-wavefunction 5 |
  tee levels.txt
echo
echo "Files in $run/3d:"
echo "  levels.txt          the table above"
echo "  spectrum.svg        stick spectrum, A1 up, B2 down, labelled v1 v2 v3 (open in a browser)"
echo "  wavefunction-2.svg  |psi|^2 of level 2 (the bend fundamental 010)"
echo "  wavefunction-5.svg  |psi|^2 of level 5 (the antisymmetric stretch 001)"

# Third part: the rovibrational levels of J = 0 to 3 up to 2000 cm-1 above the
# J = 0 ground level, on the default grid and all cores, in ./run/3d-rotation.
echo
echo "== wexla-3d --J 0-3: the rotational levels of the ground state and the bend fundamental up to 2000 cm-1"
mkdir -p "$run/3d-rotation"
cd "$run/3d-rotation"
time "$build/wexla-3d/wexla-3d" --J 0-3 --limit 2000 --states levels.states --svg-ladders ladders.svg |
  tee levels.txt
echo
echo "Files in $run/3d-rotation:"
echo "  levels.txt     the table above"
echo "  levels.states  the states file: id, energy above the J = 0 ground, degeneracy, J, parity, symmetry,"
echo "                 v1 v2 v3, Ka, Kc in fixed columns (docs/rotation.md)"
echo "  ladders.svg    the rotational ladder of each vibrational state, J_KaKc labels, ortho and para (open in a browser)"
