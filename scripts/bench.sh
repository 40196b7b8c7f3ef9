#!/usr/bin/env bash
# Builds the benchmarks (preset bench, Release) and runs each program; extra arguments go to
# every program (for example --benchmark_filter=circuit22 or --benchmark_repetitions=5).
set -euo pipefail
cd "$(dirname "$0")/.."

programs=(model_bench synthesis_bench console_bench session_bench frontend_bench band_bench
          optimise_bench)
cmake --preset bench >/dev/null
cmake --build --preset bench --target "${programs[@]}"
echo "machine: $(nproc) cores, $(uname -srm), $(date -u +%Y-%m-%d)"
for p in "${programs[@]}"; do
  "build/bench/bench/$p" "$@"
done
