#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format: every tracked .h and .cpp under src/,
# tests/, bench/ and fuzz/, or the files given. With --check nothing is changed; the script lists
# the files that are not formatted and fails if there is any.
#
#   bash scripts/format.sh [--check] [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.h' '*.cpp' | grep -E '^(src|tests|bench|fuzz)/')
fi

if [ $check -eq 0 ]; then
  clang-format-14 -i --style=file "${files[@]}"
  echo "format: ${#files[@]} files formatted"
  exit 0
fi
unformatted=0
for f in "${files[@]}"; do
  if ! clang-format-14 --style=file --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "$f"
    unformatted=$((unformatted + 1))
  fi
done
if [ $unformatted -gt 0 ]; then
  echo "format: $unformatted of ${#files[@]} files are not formatted" >&2
  exit 1
fi
echo "format: ${#files[@]} files are formatted"
