#!/bin/bash
# Checks that a Windows executable imports only DLLs that come with Windows,
# so it runs with nothing installed beside it.
#
# Usage: check_imports.sh OBJDUMP EXE
set -euo pipefail

objdump=$1
exe=$2

# Lower case; the C runtime is the system msvcrt.dll.
system_dlls=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll imm32.dll
 kernel32.dll msimg32.dll msvcrt.dll ole32.dll oleacc.dll oleaut32.dll
 rpcrt4.dll shell32.dll shlwapi.dll user32.dll uuid.dll uxtheme.dll
 version.dll winmm.dll winspool.drv ws2_32.dll "

imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "FAIL: no imports found in $exe" >&2; exit 1; }

status=0
while read -r dll; do
    lower=$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')
    case "$system_dlls" in
    *[[:space:]]"$lower"[[:space:]]*) echo "system DLL: $dll" ;;
    *) echo "FAIL: not a system DLL: $dll" >&2; status=1 ;;
    esac
done <<<"$imports"
exit "$status"
