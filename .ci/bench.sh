#!/bin/bash
# CI: builds the benchmarks and runs each once, briefly, so that they keep
# working. Fails only when one does not build or run; figures are not judged
# here (CI machines are too noisy for that).
set -euo pipefail
cd "$(dirname "$0")/.."

timeout 900 scripts/deps.sh build test bench

build=build/ci-bench
timeout 300 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DTALLYWICK_WERROR=ON -DTALLYWICK_BUILD_TESTS=OFF \
    -DTALLYWICK_BUILD_BENCHMARKS=ON >/dev/null
timeout 900 cmake --build "$build" -j "$(nproc)" \
    --target number_text_bench convert_bench startup_bench tallywick \
    tallywick_reference

timeout 120 "$build/bench/number_text_bench" --benchmark_min_time=0.01
timeout 120 scripts/on-display.sh \
    "$build/bench/convert_bench" --benchmark_min_time=0.01
# The start-up benchmark starts its own display and session bus.
timeout 300 "$build/bench/startup_bench" --rounds 2 --warmup 1 \
    "$build/src/app/tallywick" "$build/bench/tallywick_reference"
echo "bench.sh: every benchmark ran"
