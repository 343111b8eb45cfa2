#!/bin/bash
# CI: cross-builds the self-contained 64-bit tallywick.exe and runs the
# Windows checks under Wine (number-step tests, imports, smoke test of the
# real program). wxWidgets for Windows comes from the cache outside the
# clone after the first run on a machine.
set -euo pipefail
cd "$(dirname "$0")/.."

# With an empty cache about 6 minutes on 2 cores, wxWidgets 4.5 of them;
# bounded well above that.
timeout 1500 scripts/build-windows.sh
