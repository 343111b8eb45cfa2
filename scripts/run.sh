#!/bin/sh
# Builds Tallywick (installing what the build needs) and starts it. The build
# has a folder of its own (build/run), so the test build's settings stay as
# they are.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset run >/dev/null
cmake --build --preset run
exec build/run/src/app/tallywick
