#!/usr/bin/env bash
# The whole chain in a fresh folder: wexla-1, then wexla-2 for several kl on the
# same ck.dat, then wexla-levels. Usage: pipeline_test.sh WEXLA1 WEXLA2 WEXLA_LEVELS
set -uo pipefail
wexla1=$1 wexla2=$2 levels=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

"$wexla1" || { echo "FAIL: wexla-1 ended with status $?"; exit 1; }
check "ck.dat is 360000 bytes" test "$(stat -c %s ck.dat)" -eq 360000
check "check.dat exists and is empty" test -f check.dat -a ! -s check.dat

# kl = 10000: every record, every level line 72 characters, ierr 0.
echo 10000 | "$wexla2" >prompt.txt 2>warnings.txt
status=$?
check "kl = 10000 ends with status 0 (got $status)" test "$status" -eq 0
check "prompt line" test "$(cat prompt.txt)" = "   kl (the Lanczos steps) =?"
check "report has 10002 lines" test "$(wc -l <wexla-2.out)" -eq 10002
check "report line 2" test "$(sed -n 2p wexla-2.out)" = " kl,ierr=       10000           0"
check "level lines are 72 characters" test "$(awk 'NR > 2 && length($0) != 72' wexla-2.out | wc -l)" -eq 0
# Columns 8-27 hold the energy (fields touch once the energy reaches 1e6 cm-1).
check "levels ascend" awk 'NR > 2 { e = substr($0, 8, 20) + 0 } NR > 3 && e < prev { exit 1 } NR > 2 { prev = e }' wexla-2.out
cp wexla-2.out full.out
# The values QL gave up on are copies of converged levels: one line says so,
# with their distance to an eigenvalue of the same matrix, and nothing alarms.
check "kl = 10000 writes one line on the error stream" test "$(wc -l <warnings.txt)" -eq 1
check "kl = 10000: the unconverged values are checked and good" \
  grep -q "did not converge in 30 QL iterations, at level lines .* so these lines hold good values$" warnings.txt
check "kl = 10000: no warning" test "$(grep -c "warning" warnings.txt)" -eq 0

# The table of the full run: the 38 stretching levels below 30000 cm-1, ground
# level first.
"$levels" --csv >levels.csv
status=$?
check "wexla-levels ends with status 0 (got $status)" test "$status" -eq 0
check "38 levels below 30000 cm-1" test "$(grep -c '^level,' levels.csv)" -eq 38
check "ground level near 3849.50 cm-1" \
  awk -F, '$1 == "level" && $2 == 1 { exit !($4 > 3849.49 && $4 < 3849.51) }' levels.csv

# kl = 1: one level, alpha of step 1 in cm-1, both unit vectors give 1.
echo 1 | "$wexla2" >/dev/null 2>&1
check "kl = 1 gives three lines" test "$(wc -l <wexla-2.out)" -eq 3
check "kl = 1 carries 1 and 1" test "$(cut -c28-57 <(sed -n 3p wexla-2.out))" = "   0.100000E+01   0.100000E+01"

# kl = 0: lines 1 and 2 only, and ck.dat untouched.
echo 0 | "$wexla2" >/dev/null 2>&1
status=$?
check "kl = 0 ends with status 0 (got $status)" test "$status" -eq 0
check "kl = 0 gives two lines" test "$(wc -l <wexla-2.out)" -eq 2

# kl = 10001: one record more than the file holds.
echo 10001 | "$wexla2" >/dev/null 2>err.txt
status=$?
check "kl = 10001 ends with status 1 (got $status)" test "$status" -eq 1
check "kl = 10001 stops with not enough data" grep -qx "STOP  not enough data" err.txt
check "kl = 10001 leaves report line 1 only" test "$(cat wexla-2.out)" = "   kl=       10001"

# A report of another kl against this ck.dat is still one run; a report of
# another coefficient file is refused.
cp full.out wexla-2.out
head -c 180000 ck.dat >half.dat
"$levels" --coefficients half.dat >/dev/null 2>err.txt
status=$?
check "report and a shorter ck.dat are refused with status 2 (got $status)" test "$status" -eq 2

# Record 5 removed from the good file, or record 6 in its place: wexla-2 and
# wexla-levels refuse the file, naming the missing step.
cp ck.dat good.dat
head -c 144 good.dat >ck.dat
tail -c +181 good.dat >>ck.dat
echo 9999 | "$wexla2" >/dev/null 2>err.txt
status=$?
check "ck.dat without record 5 ends wexla-2 with status 2 (got $status)" test "$status" -eq 2
check "ck.dat without record 5: the message names step 5" grep -q "step 5 is missing" err.txt
# Record 6 repeated in place of record 5: 10000 records, step 5 missing.
head -c 144 good.dat >ck.dat
tail -c +181 good.dat | head -c 36 >>ck.dat
tail -c +181 good.dat >>ck.dat
echo 10000 | "$wexla2" >/dev/null 2>err.txt
status=$?
check "ck.dat with record 6 twice ends wexla-2 with status 2 (got $status)" test "$status" -eq 2
check "ck.dat with record 6 twice: the message names steps 5 and 6" \
  grep -q "step 5 is missing, step 6 is repeated (records 5 and 6)" err.txt
cp full.out wexla-2.out
"$levels" >/dev/null 2>err.txt
status=$?
check "wexla-levels refuses a ck.dat with record 6 twice (got $status)" test "$status" -eq 2
check "wexla-levels names the missing step" grep -q "step 5 is missing, step 6 is repeated" err.txt
cp good.dat ck.dat

if [ "$failures" -eq 0 ]; then
  echo "pipeline: all checks passed"
else
  exit 1
fi
