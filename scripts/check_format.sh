#!/usr/bin/env bash
# Checks that every tracked C++ file (.cpp, .h) is laid out as .clang-format
# says, with clang-format 14. Names each file that differs and the command that
# lays it out; exit status 0 when all agree, 1 when a file differs, 2 when
# clang-format is missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if ! command -v clang-format >/dev/null; then
  echo "check_format.sh: clang-format is missing (Debian package clang-format)" >&2
  exit 2
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
    sed 's|^\./||' | sort)
fi
# One warning line per difference, "FILE:LINE:COLUMN: error: ...": the files.
mapfile -t differ < <(printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' | sort -u)
if [ ${#differ[@]} -gt 0 ]; then
  version=$(clang-format --version | sed 's/.*version \([0-9.]*\).*/clang-format \1/')
  echo "check_format.sh: ${#differ[@]} of ${#files[@]} C++ files are not laid out as .clang-format says" \
    "($version; the layout is clang-format 14's):" >&2
  printf '  %s\n' "${differ[@]}" >&2
  echo "  lay them out with: clang-format -i ${differ[*]}" >&2
  exit 1
fi
echo "   the ${#files[@]} C++ files are laid out as .clang-format says"
