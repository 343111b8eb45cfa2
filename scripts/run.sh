#!/bin/sh
# Builds Tallywick (installing what the build needs) and starts it.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset default -DTALLYWICK_BUILD_TESTS=OFF >/dev/null
cmake --build --preset default
exec build/default/src/app/tallywick
