#!/bin/bash
# Takes the Windows artifacts of a release the way a user would, under Wine
# in a fresh prefix on an X display: the installer runs silently and puts
# the program into C:\Program Files\Tallywick with a Start-menu shortcut
# that starts it and an uninstall entry; the installed program passes the
# smoke test; the silent uninstaller removes files, shortcut and entry; the
# zip unpacks to a folder whose program passes the smoke test. Every wait
# is bounded, and the debugger is off.
#
# Usage: release_test.sh DIST_DIR
set -euo pipefail

[ "$#" -eq 1 ] || { echo "usage: $0 DIST_DIR" >&2; exit 2; }
[ -n "${DISPLAY-}" ] || { echo "release_test: no X display" >&2; exit 2; }
dist=$(realpath "$1")
here=$(dirname "$(realpath "$0")")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

setups=("$dist"/Tallywick-*-win64-setup.exe)
if [ "${#setups[@]}" -ne 1 ] || [ ! -f "${setups[0]}" ]; then
    fail "expected one installer in $dist"
fi
setup=${setups[0]}
version=${setup##*/Tallywick-}
version=${version%-win64-setup.exe}
name=Tallywick-$version-win64
zip=$dist/$name.zip
[ -f "$zip" ] || fail "no $name.zip beside the installer"

work=$(mktemp -d)
export WINEPREFIX=$work/prefix
set -a
# shellcheck source=/dev/null # plain assignments
. "$here/../../cmake/wine.env"
set +a
finish() {
    timeout 30 wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# Waits for every program in the prefix to end (an installer or uninstaller
# may hand over to a copy of itself).
wait_for_wine() {
    timeout "$1" wineserver -w || fail "Wine programs still running after $1 s"
}

echo "== a fresh prefix"
timeout 300 wine wineboot --init || fail "wineboot failed"
wait_for_wine 120

echo "== silent install of ${setup##*/}"
timeout 120 wine "$setup" /S || fail "the installer ended with status $?"
wait_for_wine 120
installed="$WINEPREFIX/drive_c/Program Files/Tallywick"
expected_files="LICENSE.txt
THIRD-PARTY-NOTICES.txt
tallywick.exe
uninstall.exe"
[ "$(cd "$installed" 2>/dev/null && LC_ALL=C ls)" = "$expected_files" ] ||
    fail "C:\\Program Files\\Tallywick holds: $(ls "$installed" 2>&1)"
echo "C:\\Program Files\\Tallywick holds $(echo "$expected_files" | tr '\n' ' ')"
# The licences of the three libraries linked in, in the Debian texts.
for licence in 'wxWindows Library Licence, Version 3.1' \
    'Files: mingw-w64-libraries/winpthreads/\*' 'GCC RUNTIME LIBRARY EXCEPTION'; do
    grep -q "$licence" "$installed/THIRD-PARTY-NOTICES.txt" ||
        fail "the installed notices lack '$licence'"
done

shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tallywick.lnk"
[ -f "$shortcut" ] || fail "no Start-menu shortcut for all users"
strings -a "$shortcut" | grep -qx 'C:\\Program Files\\Tallywick\\tallywick.exe' ||
    fail "the shortcut does not point to the installed program"
echo "Start-menu shortcut found"

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallywick'
entry=$(timeout 60 wine reg query "$key" | tr -d '\r') ||
    fail "no uninstall entry $key"
value() { awk -v v="$1" '$1 == v { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' <<<"$entry"; }
for check in "DisplayName=Tallywick" "DisplayVersion=$version" \
    "Publisher=Pellucan Software" \
    'DisplayIcon=C:\Program Files\Tallywick\tallywick.exe,0' \
    'UninstallString="C:\Program Files\Tallywick\uninstall.exe"'; do
    [ "$(value "${check%%=*}")" = "${check#*=}" ] ||
        fail "uninstall entry ${check%%=*} is '$(value "${check%%=*}")'," \
            "expected '${check#*=}'"
done
value URLInfoAbout | grep -q '^https://' || fail "no URLInfoAbout address"
[ $(($(value EstimatedSize))) -gt 1000 ] ||
    fail "EstimatedSize is '$(value EstimatedSize)' KiB"
echo "uninstall entry: $(value DisplayName) $(value DisplayVersion)," \
    "$(value Publisher), $(($(value EstimatedSize))) KiB"

echo "== the installed program"
bash "$here/smoke_test.sh" "$installed/tallywick.exe" wine

echo "== the Start-menu shortcut"
# start hands the shortcut to the shell and returns: find the window, check
# which program it belongs to, and close it.
timeout 60 wine start /unix "$shortcut" || fail "wine start failed"
deadline=$((SECONDS + 60))
until window=$(xdotool search --onlyvisible --name '^Tallywick$' 2>/dev/null); do
    [ "$SECONDS" -lt "$deadline" ] || fail "the shortcut opened no window"
    sleep 0.5
done
pgrep -f 'C:\\Program Files\\Tallywick\\tallywick\.exe' >/dev/null ||
    fail "the window is not the installed program's"
timeout 10 xdotool windowfocus --sync "${window%%$'\n'*}" || true
sleep 1
timeout 10 xdotool key alt+x
wait_for_wine 60
echo "the shortcut started the installed program, and Alt+X ended it"

echo "== silent uninstall"
timeout 120 wine "$installed/uninstall.exe" /S ||
    fail "the uninstaller ended with status $?"
wait_for_wine 120
[ ! -e "$installed" ] || fail "left behind: $(ls -A "$installed")"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
! timeout 60 wine reg query "$key" >/dev/null 2>&1 ||
    fail "the uninstall entry is still there"
echo "files, shortcut and uninstall entry removed"

echo "== the portable zip"
expected_entries="$name/
$name/tallywick.exe
$name/LICENSE.txt
$name/THIRD-PARTY-NOTICES.txt"
[ "$(unzip -Z1 "$zip")" = "$expected_entries" ] ||
    fail "$name.zip holds: $(unzip -Z1 "$zip" | tr '\n' ' ')"
unzip -q "$zip" -d "$work/unpacked"
bash "$here/smoke_test.sh" "$work/unpacked/$name/tallywick.exe" wine
wait_for_wine 60
echo "release test passed"
