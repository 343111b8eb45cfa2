#!/bin/bash
# CI: the window and program tests three times over, pinned to two cores, to
# catch a test that passes only by luck of timing. scripts/test.sh runs them
# once more with everything else.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build test

build=build/ci-gui-tests
timeout 600 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DTALLYWICK_WERROR=ON >/dev/null
timeout 900 cmake --build "$build" --parallel "$(nproc)" --target \
    tallywick frame_test frame_native_test frame_browser_test app_test

# The suites of tests/frame and tests/app.
tests='^(WindowTest|SourceFieldTest|ConversionTest|MenuTest|AccessibilityTest'
tests+='|WindowIconTest|WebsiteItems|ProgramTest)\.'

pin=()
if [ "$(nproc)" -ge 2 ]; then
    pin=(taskset -c 0,1)
fi
timeout 900 "${pin[@]}" dbus-run-session -- xvfb-run -a \
    -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --test-dir "$build" -R "$tests" --repeat until-fail:3 \
    --output-on-failure --no-tests=error
