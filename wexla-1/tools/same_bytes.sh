#!/usr/bin/env bash
# Runs two wexla-1 binaries, each in a fresh empty folder, and checks that both
# end with status 0 writing nothing to their error stream (a sanitizer report
# fails a run) and that they write byte-identical "ck.dat" and "wexla-1.out".
# Settings VAR=VALUE after the two binaries go into the environment of the
# second run only, e.g.
# GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA to make the C library take the code
# paths of a processor without fused multiply-add.
# Usage: same_bytes.sh BIN_A BIN_B [VAR=VALUE ...]
#        (exit 0: same bytes; 1: they differ or a run failed)
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BIN_A BIN_B [VAR=VALUE ...]" >&2
  exit 2
fi
a=$(realpath "$1") || exit 2
b=$(realpath "$2") || exit 2
shift 2
env_b=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for side in a b; do
  bin=${!side}
  settings=()
  [ "$side" = b ] && settings=("${env_b[@]}")
  mkdir "$work/$side"
  rc=0
  (cd "$work/$side" && env ${settings[@]+"${settings[@]}"} "$bin" </dev/null >"$work/$side.stdout" 2>"$work/$side.stderr") || rc=$?
  if [ $rc -ne 0 ]; then
    echo "FAIL: $bin ended with status $rc:" >&2
    cat "$work/$side.stderr" >&2
    status=1
  elif [ -s "$work/$side.stderr" ]; then
    echo "FAIL: $bin wrote to its error stream:" >&2
    cat "$work/$side.stderr" >&2
    status=1
  fi
done
[ $status -eq 0 ] || exit 1

for f in ck.dat wexla-1.out; do
  if cmp "$work/a/$f" "$work/b/$f"; then
    echo "same bytes: $f ($(stat -c %s "$work/a/$f") bytes)"
  else
    echo "FAIL: $f differs between $a and $b" >&2
    status=1
  fi
done
exit $status
