#!/bin/bash
# Takes the Windows artifacts of a release the way users and deployment
# scripts would, under Wine in a fresh prefix on an X display. For each
# install case in the table below: a silent install puts the files into the
# case's folder with a Start-menu shortcut and an uninstall entry in the
# case's hive alone; a second setup without a folder replaces that copy in
# place; while the installed program runs, a silent setup and a silent
# uninstall both fail and leave everything whole; and the QuietUninstallString
# returns only once files, shortcut and entry are gone. The first case also
# checks the entry's values, smoke-tests the installed program and starts it
# through its shortcut. The notices hold the licence texts and no Linux path,
# and the zip unpacks to a folder whose program passes the smoke test. Every
# wait is bounded, and the debugger is off.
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
program_pid=""
finish() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    timeout 30 wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# Waits for every program in the prefix to end (an installer or uninstaller
# may hand over to a copy of itself).
wait_for_wine() {
    timeout "$1" wineserver -w || fail "Wine programs still running after $1 s"
}

# Runs the lines of a batch file in cmd, as a deployment script would, and
# prints nothing; its status is the batch's (Wine passes the low 8 bits of
# an exit code, so 3010 arrives as 194).
batch() {
    printf '@%s\r\n' "$@" >"$work/run.bat"
    timeout 180 wine cmd /c "$(winepath -w "$work/run.bat")" >/dev/null
}
unix_path() { winepath -u "$1" | sed 's|/$||'; }
reg_value() { # reg_value KEY VALUE: the value's data, or nothing
    timeout 60 wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
has_key() { timeout 60 wine reg query "$1" >/dev/null 2>&1; }
# The names in a folder, or "(none)" when it is not there.
listing() {
    if [ -d "$1" ]; then
        find "$1" -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' '
    else
        echo "(none)"
    fi
}

echo "== a fresh prefix"
timeout 300 wine wineboot --init || fail "wineboot failed"
wait_for_wine 120
appdata=$(timeout 60 wine cmd /c echo %APPDATA% | tr -d '\r')
localappdata=$(timeout 60 wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')
if [ -z "$appdata" ] || [ -z "$localappdata" ]; then
    fail "no %APPDATA% or %LOCALAPPDATA% in the prefix"
fi

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallywick'
programs_menu='Microsoft\Windows\Start Menu\Programs'
expected_files="LICENSE.txt THIRD-PARTY-NOTICES.txt tallywick.exe uninstall.exe "

# name | setup's options | folder | hive of the entry | the other hive |
# folder of the Start-menu shortcut
cases=(
    "all users, default folder||C:\\Program Files\\Tallywick|HKLM|HKCU|C:\\ProgramData\\$programs_menu"
    "all users, custom folder|/D=C:\\My Tools\\Tally Wick|C:\\My Tools\\Tally Wick|HKLM|HKCU|C:\\ProgramData\\$programs_menu"
    "current user|/CurrentUser|$localappdata\\Programs\\Tallywick|HKCU|HKLM|$appdata\\$programs_menu"
)
default_folder=$(unix_path 'C:\Program Files\Tallywick')

first=1
for entry in "${cases[@]}"; do
    IFS='|' read -r case options folder hive other menu <<<"$entry"
    dir=$(unix_path "$folder")
    shortcut="$(unix_path "$menu")/Tallywick.lnk"
    key="$hive\\$uninstall_key"
    echo "== $case: silent install into $folder"
    batch "\"$(winepath -w "$setup")\" /S $options" "exit /b %errorlevel%" ||
        fail "the installer ended with status $?"
    wait_for_wine 120
    [ "$(listing "$dir")" = "$expected_files" ] ||
        fail "$folder holds: $(listing "$dir")"
    [ -f "$shortcut" ] || fail "no Start-menu shortcut in $menu"
    strings -a "$shortcut" | grep -qxF "$folder\\tallywick.exe" ||
        fail "the shortcut does not point to the installed program"
    [ "$(reg_value "$key" InstallLocation)" = "$folder" ] ||
        fail "no entry $key for $folder"
    ! has_key "$other\\$uninstall_key" || fail "an entry in $other as well"
    quiet=$(reg_value "$key" QuietUninstallString)
    echo "files, shortcut and $hive entry in place; quiet uninstall: $quiet"

    if [ "$first" -eq 1 ]; then
        first=0
        for check in "DisplayName=Tallywick" "DisplayVersion=$version" \
            "Publisher=Pellucan Software" \
            "DisplayIcon=$folder\\tallywick.exe,0" \
            "UninstallString=\"$folder\\uninstall.exe\" /AllUsers _?=$folder"; do
            [ "$(reg_value "$key" "${check%%=*}")" = "${check#*=}" ] ||
                fail "uninstall entry ${check%%=*} is" \
                    "'$(reg_value "$key" "${check%%=*}")', expected '${check#*=}'"
        done
        reg_value "$key" URLInfoAbout | grep -q '^https://' ||
            fail "no URLInfoAbout address"
        size=$(reg_value "$key" EstimatedSize)
        [ $((size)) -gt 1000 ] || fail "EstimatedSize is '$size' KiB"
        echo "uninstall entry: Tallywick $version, $((size)) KiB"

        # The installed notices stand on their own on Windows: the texts
        # of the licences that apply, and no path of a Linux system.
        notices="$dir/THIRD-PARTY-NOTICES.txt"
        for text in 'wxWindows Library Licence, Version 3.1' \
            'GNU LIBRARY GENERAL PUBLIC LICENSE' 'GCC RUNTIME LIBRARY EXCEPTION' \
            'GNU GENERAL PUBLIC LICENSE' 'Version 3, 29 June 2007' \
            'ZPL-2.1' 'mingw-w64-libraries/winpthreads/*'; do
            grep -qF "$text" "$notices" || fail "the notices lack '$text'"
        done
        ! grep -n '/usr/\|/etc/' "$notices" || fail "the notices name Linux paths"
        ! grep -n '3rdparty/\|nanosvg\|pcre' "$notices" ||
            fail "the notices cover parts that are not in the exe"
        echo "notices: $(wc -l <"$notices") lines, $(wc -c <"$notices") bytes"

        echo "== the installed program"
        bash "$here/smoke_test.sh" "$dir/tallywick.exe" wine
        wait_for_wine 60
    fi

    echo "== $case: a second setup replaces the copy in place"
    touch -d 2001-01-01 "$dir/tallywick.exe"
    batch "\"$(winepath -w "$setup")\" /S" "exit /b %errorlevel%" ||
        fail "the second setup ended with status $?"
    wait_for_wine 120
    [ "$(listing "$dir")" = "$expected_files" ] ||
        fail "$folder holds after the upgrade: $(listing "$dir")"
    [ "$(stat -c %Y "$dir/tallywick.exe")" -gt 1000000000 ] ||
        fail "the second setup left the old tallywick.exe"
    if [ "$dir" != "$default_folder" ] && [ -e "$default_folder" ]; then
        fail "the second setup made a second copy in C:\\Program Files\\Tallywick"
    fi
    [ "$(reg_value "$key" InstallLocation)" = "$folder" ] ||
        fail "the entry moved to '$(reg_value "$key" InstallLocation)'"
    ! has_key "$other\\$uninstall_key" || fail "an entry in $other as well"
    echo "replaced in $folder; no second copy, one entry"

    echo "== $case: setup and uninstall while Tallywick runs"
    timeout 300 wine "$folder\\tallywick.exe" >/dev/null 2>&1 &
    program_pid=$!
    deadline=$((SECONDS + 60))
    until xdotool search --onlyvisible --name '^Tallywick$' >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the installed program shows no window"
        sleep 0.5
    done
    touch -d 2001-01-01 "$dir/tallywick.exe"
    setup_status=0
    batch "\"$(winepath -w "$setup")\" /S" "exit /b %errorlevel%" || setup_status=$?
    [ "$setup_status" -ne 0 ] || fail "setup over the running program exited 0"
    [ "$(stat -c %Y "$dir/tallywick.exe")" -lt 1000000000 ] ||
        fail "setup over the running program rewrote tallywick.exe"
    status=0
    batch "$quiet" "exit /b %errorlevel%" || status=$?
    [ "$status" -ne 0 ] || fail "the uninstaller exited 0 while the program ran"
    [ "$(listing "$dir")" = "$expected_files" ] ||
        fail "the uninstaller removed files while the program ran: $(listing "$dir")"
    [ -f "$shortcut" ] || fail "the uninstaller removed the shortcut while the program ran"
    has_key "$key" || fail "the uninstaller removed the entry while the program ran"
    echo "setup exited $setup_status and the uninstaller $status; all left whole"
    window=$(xdotool search --onlyvisible --name '^Tallywick$' | head -n 1)
    timeout 10 xdotool windowfocus --sync "$window" || true
    sleep 1
    timeout 10 xdotool key alt+x
    wait "$program_pid" || fail "the program ended with status $?"
    program_pid=""

    if [ "$case" = "all users, default folder" ]; then
        echo "== the Start-menu shortcut"
        # start hands the shortcut to the shell and returns: find the
        # window, check which program it belongs to, and close it.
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
    fi

    echo "== $case: the quiet uninstall returns when it is done"
    # The batch looks on the very next line, as a deployment script would
    # (Wine's cmd takes "A >nul && B" as "A; B": errorlevel is tested).
    status=0
    batch "$quiet" "set status=%errorlevel%" \
        "if exist \"$folder\\tallywick.exe\" exit /b 90" \
        "if exist \"$folder\\LICENSE.txt\" exit /b 91" \
        "if exist \"$folder\\THIRD-PARTY-NOTICES.txt\" exit /b 92" \
        "if exist \"$(winepath -w "$shortcut")\" exit /b 93" \
        "reg query \"$key\" >nul 2>&1" "if not errorlevel 1 exit /b 94" \
        "if exist \"$folder\\uninstall.exe\" if not %status%==3010 exit /b 95" \
        "exit /b %status%" || status=$?
    case $status in
    0) [ ! -e "$dir" ] || fail "left behind: $(listing "$dir")" ;;
    $((3010 % 256)))
        # Wine refuses to move a running program's file, as Windows allows:
        # the uninstaller's own file then goes at the next restart, and the
        # exit code says so.
        pending=$(reg_value 'HKLM\System\CurrentControlSet\Control\Session Manager' \
            PendingFileRenameOperations)
        grep -qF "$folder\\uninstall.exe" <<<"$pending" ||
            fail "exit 3010, but uninstall.exe is not due for removal at restart"
        [ "$(listing "$dir")" = "uninstall.exe " ] ||
            fail "left behind: $(listing "$dir")"
        echo "uninstall.exe is removed at the next restart (exit 3010)"
        ;;
    9[0-5]) fail "the quiet uninstall returned before it was done (check $status)" ;;
    *) fail "the quiet uninstall ended with status $status" ;;
    esac
    ! has_key "$other\\$uninstall_key" || fail "an entry in $other appeared"
    wait_for_wine 60
    timeout 60 wine reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager' \
        /v PendingFileRenameOperations /f >/dev/null 2>&1 || true
    # What a restart would do, so that the next case starts clean.
    rm -rf "$dir"
    echo "files, shortcut and entry removed by the time it returned"
done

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
