#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz, clang 14) and runs each for SECONDS (default 60) on a
# scratch copy of its seed corpus under fuzz/corpus-work/. Fails on any crash, timeout, leak or
# breach of a target's checks, and prints the reproducer; it belongs in tests/data/bad/, named
# after the fault (a Touchstone file in tests/data/touchstone/, a notation in the notation table
# of tests/commands). Prints the executions and coverage each target reached.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]     targets: field_reader dialogue line_editor
#                                                  touchstone notation medium
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(field_reader dialogue line_editor touchstone notation medium)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/%/_fuzzer}"

work=fuzz/corpus-work
status=0
for target in "${targets[@]}"; do
  case "$target" in
    field_reader) max_len=256; seeds=(fuzz/corpus/field_reader) ;;
    dialogue) max_len=4096; seeds=(fuzz/corpus/dialogue tests/data/bad) ;;
    line_editor) max_len=1024; seeds=(fuzz/corpus/line_editor) ;;
    touchstone) max_len=4096; seeds=(fuzz/corpus/touchstone tests/data/touchstone) ;;
    notation) max_len=256; seeds=(fuzz/corpus/notation) ;;
    medium) max_len=256; seeds=(fuzz/corpus/medium) ;;
    *) echo "fuzz: unknown target $target" >&2; exit 2 ;;
  esac
  corpus=$work/$target
  artifacts=$work/artifacts/$target
  rm -rf "$corpus" "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  for dir in "${seeds[@]}"; do
    cp "$dir"/* "$corpus"/
  done
  log=$work/$target.log
  echo "fuzz: $target for ${seconds}s (max_len $max_len)"
  set +e
  "build/fuzz/fuzz/${target}_fuzzer" "$corpus" -max_total_time="$seconds" -max_len="$max_len" \
    -dict="fuzz/$target.dict" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    >"$log" 2>&1
  rc=$?
  set -e
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 5 "$log"
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec' "$log" || true
  if [ $rc -ne 0 ]; then
    status=1
    echo "fuzz: $target FAILED (exit $rc); the report:" >&2
    { grep -vE '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|INITED|RELOAD)' "$log" || true; } | tail -n 60 >&2
    for f in "$artifacts"/*; do
      [ -e "$f" ] || continue
      echo "fuzz: reproducer $f ($(wc -c <"$f") bytes):" >&2
      od -A d -c "$f" | head -n 40 >&2
    done
  fi
done
exit $status
