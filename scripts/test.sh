#!/bin/sh
# Builds Tallywick and runs every test, the window tests on a virtual display
# with a private session bus. Installs what is missing first.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh build test
exec dbus-run-session -- xvfb-run -a \
    -s "-screen 0 1280x1024x24 -nolisten tcp" \
    cmake --workflow --preset default --fresh
