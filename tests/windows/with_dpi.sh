#!/bin/bash
# Runs COMMAND with the Wine prefix's display resolution set to DPI (96 is
# Windows' default, 144 is 150 %), and sets it back to 96 afterwards.
#
# Usage: with_dpi.sh DPI WINE_COMMAND... -- COMMAND...
set -euo pipefail

dpi=$1
shift
wine=()
while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
    wine+=("$1")
    shift
done
if [ "$#" -lt 2 ] || [ "${#wine[@]}" -eq 0 ]; then
    echo "usage: $0 DPI WINE_COMMAND... -- COMMAND..." >&2
    exit 2
fi
shift

set_dpi() {
    timeout 60 "${wine[@]}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
        /t REG_DWORD /d "$1" /f >/dev/null
}
set_dpi "$dpi"
status=0
"$@" || status=$?
set_dpi 96
exit "$status"
