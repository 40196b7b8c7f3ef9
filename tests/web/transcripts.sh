#!/usr/bin/env bash
# The transcript suite of the web build: every session is run through the native program and
# through the web module under node, and the two standard outputs and exit statuses must be
# identical, byte for byte. Sessions: the README's, the fuzz corpus of the dialogue, the inputs
# that once broke the program, and COUNT generated ones (default 1500).
#
#   bash tests/web/transcripts.sh NATIVE_MIVOK WEB_DIR [COUNT]
set -euo pipefail

native=$1
web=$2
count=${3:-1500}
root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${JOBS:-4}

for f in "$native" "$web/mivok-node.js" "$web/mivok.wasm"; do
  [ -e "$f" ] || { echo "transcripts: $f is missing" >&2; exit 2; }
done

work=$(mktemp -d -t mivok-web-transcripts.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sessions" "$work/results"

printf '5,5\n1\n\n50\n100\n\n5\n' > "$work/sessions/readme-session"
for dir in fuzz/corpus/dialogue tests/data/bad; do
  for f in "$root/$dir"/*; do
    [ -f "$f" ] && cp "$f" "$work/sessions/$(basename "$dir")-$(basename "$f")"
  done
done
python3 "$root/tests/web/generate_sessions.py" "$root/fuzz/corpus/dialogue" "$work/sessions" "$count"

# One session: the native run and the node run, compared; a line "pass NAME" or "FAIL NAME why".
compare() {
  local session=$1 native=$2 web=$3 results=$4
  local name
  name=$(basename "$session")
  local status_native=0 status_web=0
  "$native" < "$session" > "$results/$name.native" 2>/dev/null || status_native=$?
  node "$web/mivok-node.js" < "$session" > "$results/$name.web" 2>/dev/null || status_web=$?
  if [ "$status_native" != "$status_web" ]; then
    echo "FAIL $name: exit status $status_native natively, $status_web in node"
  elif ! cmp -s "$results/$name.native" "$results/$name.web"; then
    echo "FAIL $name: $(cmp "$results/$name.native" "$results/$name.web" 2>&1 | head -1)"
    diff "$results/$name.native" "$results/$name.web" | head -6 | sed 's/^/    /'
  else
    echo "pass $name"
    rm -f "$results/$name.native" "$results/$name.web"
  fi
}
export -f compare

find "$work/sessions" -type f | sort |
  xargs -P "$jobs" -I{} bash -c 'compare "$@"' _ {} "$native" "$web" "$work/results" \
  > "$work/report"

passed=$(grep -c '^pass ' "$work/report" || true)
failed=$(grep -c '^FAIL ' "$work/report" || true)
grep -v '^pass ' "$work/report" || true
echo "transcripts: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
