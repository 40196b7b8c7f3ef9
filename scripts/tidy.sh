#!/usr/bin/env bash
# clang-tidy with the project's .clang-tidy over every source of the program, its tests, the
# benchmarks and the fuzz targets (or over the files given). Each finding is printed once; the
# script fails when there is any.
#
#   bash scripts/tidy.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/tidy
# clang as the compiler, so that the compile commands are the ones clang-tidy understands, and
# every target (tests, benchmarks, fuzz targets) so that each source has its command.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DMIVOK_BUILD_TESTS=ON -DMIVOK_BUILD_BENCHMARKS=ON \
  -DMIVOK_BUILD_FUZZERS=ON >/dev/null

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' | grep -E '^(src|tests|bench|fuzz)/')
fi

jobs=$(nproc)
log=$build/tidy.log
# clang-tidy exits non-zero when it has findings (xargs then says 123); anything else (the tool
# missing, a crash, a compile database it cannot use) is a failure of the check itself.
rc=0
printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -n 4 clang-tidy-14 -p "$build" --quiet >"$log" 2>"$build/tidy.err" || rc=$?
if [ "$rc" -ne 0 ] && [ "$rc" -ne 123 ]; then
  echo "tidy: clang-tidy did not run through (xargs exit $rc):" >&2
  tail -n 20 "$build/tidy.err" >&2
  exit 1
fi

# One line per finding, each finding once (a header is seen by every source that includes it).
findings=$(grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error):' "$log" | sort -u || true)
if [ -z "$findings" ]; then
  echo "tidy: ${#files[@]} files, no findings"
  exit 0
fi
echo "$findings"
echo "tidy: $(echo "$findings" | wc -l) findings in ${#files[@]} files" >&2
exit 1
