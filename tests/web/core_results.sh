#!/usr/bin/env bash
# The stored results of the synthesis circuits for COUNT random cases (default 100000), computed
# by the native compiler's build of the core and by the web build's under node: every bit must
# agree. The first case that differs is shown.
#
#   bash tests/web/core_results.sh WEB_BUILD_DIR [COUNT]
set -euo pipefail

web=$1
count=${2:-100000}
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -e "$web/core_results.js" ] || { echo "core results: $web/core_results.js is missing" >&2; exit 2; }

work=$(mktemp -d -t mivok-core-results.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The core as the program's own build compiles it: g++, -O2, no contraction of products and sums.
g++ -std=c++20 -O2 -ffp-contract=off -I"$root/src" "$root/tests/web/core_results.cpp" \
  "$root"/src/model/*.cpp "$root"/src/synthesis/*.cpp -o "$work/core_results"
"$work/core_results" "$count" > "$work/native.txt"
node "$web/core_results.js" "$count" > "$work/web.txt"

native_lines=$(wc -l < "$work/native.txt")
if cmp -s "$work/native.txt" "$work/web.txt"; then
  echo "core results: $native_lines passed, 0 failed"
  exit 0
fi
different=$(diff "$work/native.txt" "$work/web.txt" | grep -c '^<' || true)
echo "core results: the first case that differs (native, then web):"
diff "$work/native.txt" "$work/web.txt" | head -4
echo "core results: $((native_lines - different)) passed, $different failed"
exit 1
