#!/bin/bash
# CI: builds the number-step fuzzer with clang (ASan and UBSan) and runs it
# for about a minute from the seed corpus. Any crash, sanitizer report, leak
# or input slower than 10 s fails the run and leaves the input in the log.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build clang

cmake --preset fuzz --fresh
cmake --build --preset fuzz -j "$(nproc)"

# The run grows its corpus in a scratch copy, so the checkout stays clean.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp fuzz/corpus/* "$work/corpus/"

# The sanitizers' options are compiled in (cmake/sanitizer_options.cpp).
status=0
timeout 180 build/fuzz/fuzz/number_text_fuzzer \
    -max_total_time=60 -print_final_stats=1 -timeout=10 -max_len=4096 \
    -artifact_prefix="$work/" "$work/corpus" || status=$?
for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* \
    "$work"/oom-*; do
    [ -e "$artifact" ] || continue
    echo "fuzz.sh: failing input $(basename "$artifact"):"
    od -A d -c "$artifact" | head -40
done
if [ "$status" -ne 0 ]; then
    echo "fuzz.sh: the fuzzer failed (exit status $status)" >&2
    exit 1
fi
