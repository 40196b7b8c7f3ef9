#!/usr/bin/env bash
# Start-up cost: times the README's session through a pipe (a synthesis of circuit 10, then quit)
# against /bin/true given the same input, RUNS times each (default 2000), in five rounds, and
# prints the median time per run and the ratio. Without PROGRAM it builds and times the program
# of the bench preset (Release, statically linked).
#
#   bash scripts/startup.sh [RUNS] [PROGRAM...]
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-2000}
shift || true
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target mivok >/dev/null
  programs=(build/bench/mivok)
fi

input=$(mktemp)
trap 'rm -f "$input"' EXIT
printf '5,5\n1\n\n50\n100\n\n5\n' >"$input"

# Nanoseconds per run of "$@" <input >/dev/null, over $runs runs.
per_run() {
  local start end i
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do
    "$@" <"$input" >/dev/null
  done
  end=$(date +%s%N)
  echo $(((end - start) / runs))
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

echo "machine: $(nproc) cores, $(uname -srm), $(date -u +%Y-%m-%d); $runs runs per round, 5 rounds"
for program in "${programs[@]}"; do
  # The session must be the whole session: answered to the stop, status 0.
  if ! last=$("$program" <"$input" | tail -n 1) || [ "$last" != "Stop - Program terminated." ]; then
    echo "startup: $program did not run the session to its stop" >&2
    exit 1
  fi
  bare=()
  timed=()
  for round in 1 2 3 4 5; do
    bare+=("$(per_run /bin/true)")
    timed+=("$(per_run "$program")")
  done
  b=$(median "${bare[@]}")
  t=$(median "${timed[@]}")
  kind=$(file -b "$program" | grep -oE 'statically linked|dynamically linked' || echo "?")
  awk -v p="$program" -v k="$kind" -v b="$b" -v t="$t" 'BEGIN {
    printf "%s (%s): %.0f us per session, /bin/true %.0f us: %.2fx\n", p, k, t / 1000, b / 1000, t / b }'
done
