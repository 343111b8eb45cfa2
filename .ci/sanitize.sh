#!/bin/bash
# CI: the clang build of the whole tree, tests and benchmarks, with
# AddressSanitizer, UBSan and warnings as errors; the tests run on a virtual
# display (the benchmarks run once in the test build instead). LeakSanitizer
# checks the number-step tests; the window tests run without it, since GTK,
# GLib and fontconfig keep caches and singletons alive until exit that it
# would report as leaks. The window tests' memory is watched by the stress
# tests instead. The desktop matrix runs the same window code under each
# desktop; it runs once, in the default build (scripts/test.sh), not here.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build test clang
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

timeout 1500 scripts/on-display.sh \
    cmake --workflow --preset sanitize --fresh
