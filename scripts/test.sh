#!/bin/sh
# Builds Tallywick and runs every test, the window tests on a virtual display
# with a private session bus, and again under each desktop of the matrix.
# Installs what is missing first.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh build test desktops
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
exec scripts/on-display.sh cmake --workflow --preset default --fresh
