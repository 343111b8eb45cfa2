#!/bin/bash
# CI: the Windows checks, after .ci/reprotest.sh. Builds the test programs in
# build/windows beside the released tallywick.exe and runs them under Wine
# (number-step tests against the C runtime, imports, smoke tests at 96 and
# 144 DPI, pastes); then installs, starts and uninstalls the release's
# installer in each mode and across the two, and unpacks and starts its zip,
# as a user would. wxWidgets for Windows comes from the cache outside the
# clone.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "windows.sh: $*" >&2; exit 1; }
zips=(dist/Tallywick-*-win64.zip)
[ -f "${zips[0]}" ] || fail "no release in dist/: run .ci/reprotest.sh first"

timeout 1500 scripts/build-windows.sh
# The program under test is the one released.
name=$(basename "${zips[0]}" .zip)
unzip -p "${zips[0]}" "$name/tallywick.exe" |
    cmp - build/windows/src/app/tallywick.exe ||
    fail "build/windows/src/app/tallywick.exe is not the released program"

timeout 900 scripts/on-display.sh bash tests/windows/release_test.sh dist
