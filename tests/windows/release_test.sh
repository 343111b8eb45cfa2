#!/bin/bash
# Takes the Windows artifacts of a release the way users and deployment
# scripts would, under Wine in a fresh prefix on an X display. For each
# install case in the table below: a silent install puts the files into the
# case's folder with a Start-menu shortcut and an uninstall entry in the
# case's hive alone; a second setup without a folder replaces that copy in
# place; while the installed program runs, a silent setup and a silent
# uninstall both fail and leave everything whole; and the QuietUninstallString
# returns only once files, shortcut and entry are gone, with the parent
# folder that setup made. The first case also checks the entry's values and
# the shortcut's description, smoke-tests the installed program and starts
# it through its shortcut; the per-user case writes nothing under HKLM,
# Program Files or the all-users Start menu. Neither program's manifest asks
# for elevation. Then, with one Tallywick per machine: a setup in the other
# mode (both orders) ends with one copy, one entry and one shortcut, or with
# exit code 2 and nothing changed; and each mode's uninstaller, started on
# its own beside a stand-in install of the other mode, removes its own copy,
# entry and shortcut and leaves the stand-in whole. The notices hold the
# licence texts and no Linux path, and the zip unpacks to a folder whose
# program passes the smoke test. Every wait is bounded, and the debugger is
# off.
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
# The level that a program's manifest asks for (asInvoker, highestAvailable
# or requireAdministrator).
execution_level() {
    grep -a -o '<requestedExecutionLevel level="[A-Za-z]*"' "$1" |
        sed 's/.*level="//; s/"$//' | sort -u
}
# Every file and folder for all users, with its size and time.
all_users_folders() {
    local folder
    for folder in 'C:\Program Files' 'C:\Program Files (x86)' 'C:\ProgramData'; do
        find "$(unix_path "$folder")" -printf '%P %s %T@\n' | sed "s|^|$folder/|"
    done | LC_ALL=C sort
}
# Writes HKLM to the file $1 as text, without the display devices that Wine
# writes afresh whenever it starts (Enum, Control\Class, Control\Video).
hklm_export() {
    timeout 120 wine reg export HKLM "$(winepath -w "$1.utf16")" /y >/dev/null 2>&1 ||
        fail "cannot export HKLM"
    iconv -f UTF-16 -t UTF-8 "$1.utf16" | tr -d '\r' | awk '
        /^\[/ { skip = ($0 ~ /^\[HKEY_LOCAL_MACHINE\\System\\(CurrentControlSet|ControlSet[0-9]+)\\(Enum|Control\\Class|Control\\Video)(\\|\])/) }
        !skip' >"$1"
}
# The names in a folder, or "(none)" when it is not there.
listing() {
    if [ -d "$1" ]; then
        find "$1" -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' '
    else
        echo "(none)"
    fi
}

# Starts the program installed in the folder $1 and waits for its window.
start_installed() {
    timeout 300 wine "$1\\tallywick.exe" >/dev/null 2>&1 &
    program_pid=$!
    local deadline=$((SECONDS + 60))
    until xdotool search --onlyvisible --name '^Tallywick$' >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the installed program shows no window"
        sleep 0.5
    done
}
# Closes it as its close box does, with WM_CLOSE, and expects status 0.
# Keys are not used: setup and the uninstaller, which run in between, can
# leave Wine's keyboard focus elsewhere, and the keys are not under test
# here (the smoke test and the shortcut's case press Alt+X).
stop_installed() {
    timeout 60 wine taskkill /im tallywick.exe >/dev/null 2>&1 ||
        fail "taskkill could not ask Tallywick to close"
    wait "$program_pid" || fail "the program ended with status $?"
    program_pid=""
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
# folder of the Start-menu shortcut | the folder above it that setup makes
cases=(
    "all users, default folder||C:\\Program Files\\Tallywick|HKLM|HKCU|C:\\ProgramData\\$programs_menu|"
    "all users, custom folder|/D=C:\\My Tools\\Tally Wick|C:\\My Tools\\Tally Wick|HKLM|HKCU|C:\\ProgramData\\$programs_menu|C:\\My Tools"
    "current user|/CurrentUser|$localappdata\\Programs\\Tallywick|HKCU|HKLM|$appdata\\$programs_menu|"
)
default_folder=$(unix_path 'C:\Program Files\Tallywick')

first=1
for entry in "${cases[@]}"; do
    IFS='|' read -r case options folder hive other menu made <<<"$entry"
    dir=$(unix_path "$folder")
    shortcut="$(unix_path "$menu")/Tallywick.lnk"
    key="$hive\\$uninstall_key"
    if [ "$hive" = HKCU ]; then
        hklm_export "$work/hklm-before.reg"
        machine_folders_before=$(all_users_folders)
    fi
    echo "== $case: silent install into $folder"
    batch "\"$(winepath -w "$setup")\" /S $options" "exit /b %errorlevel%" ||
        fail "the installer ended with status $?"
    wait_for_wine 120
    if [ "$hive" = HKCU ]; then
        # Nothing for all users: no key or value of HKLM, no file in Program
        # Files or ProgramData (which holds the all-users Start menu).
        hklm_export "$work/hklm-after.reg"
        cmp -s "$work/hklm-before.reg" "$work/hklm-after.reg" || {
            diff "$work/hklm-before.reg" "$work/hklm-after.reg" | head -n 20 >&2
            fail "the per-user install changed HKLM"
        }
        [ "$(all_users_folders)" = "$machine_folders_before" ] ||
            fail "the per-user install wrote for all users:" \
                "$(diff <(echo "$machine_folders_before") <(all_users_folders))"
        echo "HKLM, Program Files and ProgramData unchanged"
    fi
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
        # The shortcut's description is its tooltip (a UTF-16 string after
        # its length).
        strings -a -el "$shortcut" |
            grep -q '^.\?Convert a whole number between decimal, hex and binary$' ||
            fail "the shortcut's description is not the program's summary"
        for program in "$setup" "$dir/uninstall.exe"; do
            [ "$(execution_level "$program")" = asInvoker ] ||
                fail "${program##*/} asks for '$(execution_level "$program")'"
        done
        echo "setup.exe and uninstall.exe run as invoker; the shortcut has its description"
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
    start_installed "$folder"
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
    stop_installed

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
    made_dir=""
    [ -z "$made" ] || made_dir=$(unix_path "$made")
    case $status in
    0)
        [ ! -e "$dir" ] || fail "left behind: $(listing "$dir")"
        [ -z "$made_dir" ] || [ ! -e "$made_dir" ] ||
            fail "left behind the folder setup made: $made"
        ;;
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
        # Its folders wait for the restart too, innermost first.
        if [ -n "$made" ]; then
            [ "$(listing "$made_dir")" = "${folder##*\\} ${folder##*\\}/uninstall.exe " ] ||
                fail "$made holds: $(listing "$made_dir")"
            # reg shows the names one after the other, each ended by \0.
            order=$(echo "${pending//\\0/$'\n'}" |
                grep -xF -e "\\??\\$folder\\" -e "\\??\\$made\\" | tr '\n' '|' || true)
            [ "$order" = "\\??\\$folder\\|\\??\\$made\\|" ] ||
                fail "the folders are not due for removal at restart in turn: $pending"
        fi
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
    [ -z "$made_dir" ] || rm -rf "$made_dir"
    echo "files, shortcut and entry removed by the time it returned"
done

# One Tallywick per machine. Where each mode's copy, entry and shortcut go:
all_folder='C:\Program Files\Tallywick'
user_folder="$localappdata\\Programs\\Tallywick"
all_menu=$(unix_path "C:\\ProgramData\\$programs_menu")
user_menu=$(unix_path "$appdata\\$programs_menu")
# What the machine holds of Tallywick, one line for each place, with each
# file's time: two states are equal only if nothing changed.
machine_state() {
    local hive menu folder
    for hive in HKLM HKCU; do
        echo "$hive entry: $(reg_value "$hive\\$uninstall_key" InstallLocation)"
    done
    for menu in "$all_menu" "$user_menu"; do
        echo "$menu/Tallywick.lnk: $(stat -c %Y "$menu/Tallywick.lnk" 2>/dev/null)"
    done
    for folder in "$all_folder" "$user_folder"; do
        folder=$(unix_path "$folder")
        echo "$folder: $(find "$folder" -mindepth 1 -printf '%P %T@, ' 2>/dev/null |
            LC_ALL=C sort)"
    done
}
# "copies C, entries E, shortcuts S": what a user sees in the two folders,
# in Apps & features and in the Start menu.
machine_counts() {
    local copies=0 entries=0 shortcuts=0 place
    for place in "$all_folder" "$user_folder"; do
        [ ! -f "$(unix_path "$place")/tallywick.exe" ] || copies=$((copies + 1))
    done
    for place in HKLM HKCU; do
        ! has_key "$place\\$uninstall_key" || entries=$((entries + 1))
    done
    for place in "$all_menu" "$user_menu"; do
        [ ! -f "$place/Tallywick.lnk" ] || shortcuts=$((shortcuts + 1))
    done
    echo "copies $copies, entries $entries, shortcuts $shortcuts"
}
# Removes every trace of Tallywick, as a fresh machine has none.
forget_all() {
    local hive
    for hive in HKLM HKCU; do
        timeout 60 wine reg delete "$hive\\$uninstall_key" /f >/dev/null 2>&1 || true
    done
    timeout 60 wine reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager' \
        /v PendingFileRenameOperations /f >/dev/null 2>&1 || true
    rm -rf "$(unix_path "$all_folder")" "$(unix_path "$user_folder")" \
        "$all_menu/Tallywick.lnk" "$user_menu/Tallywick.lnk"
}

# name | first setup's switch | the program runs from the first copy |
# second setup's switches | its exit code | the hive of the one entry left
switches=(
    "per-user, then all users|/CurrentUser|no|/AllUsers|0|HKLM"
    "all users, then per-user|/AllUsers|no|/CurrentUser|0|HKCU"
    "per-user, then /S alone keeps its mode|/CurrentUser|no||0|HKCU"
    "all users, then /S alone keeps its mode|/AllUsers|no||0|HKLM"
    "per-user running, then all users|/CurrentUser|yes|/AllUsers|2|HKCU"
    "all users running, then per-user|/AllUsers|yes|/CurrentUser|2|HKLM"
)
for entry in "${switches[@]}"; do
    IFS='|' read -r case first running second expected left <<<"$entry"
    echo "== mode switch, $case: setup /S $first, then setup /S $second"
    batch "\"$(winepath -w "$setup")\" /S $first" "exit /b %errorlevel%" ||
        fail "the first setup ended with status $?"
    wait_for_wine 120
    [ "$(machine_counts)" = "copies 1, entries 1, shortcuts 1" ] ||
        fail "after the first setup: $(machine_counts)"
    if [ "$running" = yes ]; then
        if [ "$first" = /AllUsers ]; then
            start_installed "$all_folder"
        else
            start_installed "$user_folder"
        fi
    fi
    before=$(machine_state)
    status=0
    batch "\"$(winepath -w "$setup")\" /S $second" "exit /b %errorlevel%" || status=$?
    [ "$running" = yes ] || wait_for_wine 120
    after=$(machine_state)
    counts=$(machine_counts)
    [ "$running" = no ] || stop_installed
    [ "$status" -eq "$expected" ] ||
        fail "the second setup exited $status, expected $expected ($counts)"
    [ "$counts" = "copies 1, entries 1, shortcuts 1" ] || fail "then: $counts"
    if [ "$left" = HKLM ]; then
        folder=$all_folder menu=$all_menu
    else
        folder=$user_folder menu=$user_menu
    fi
    [ "$(reg_value "$left\\$uninstall_key" InstallLocation)" = "$folder" ] ||
        fail "the entry left is not $left's for $folder"
    [ "$(listing "$(unix_path "$folder")")" = "$expected_files" ] ||
        fail "$folder holds: $(listing "$(unix_path "$folder")")"
    [ -f "$menu/Tallywick.lnk" ] || fail "the shortcut left is not in $menu"
    if [ "$expected" -eq 2 ]; then
        [ "$before" = "$after" ] ||
            fail "exit 2, but something changed: $(diff <(echo "$before") <(echo "$after"))"
        echo "exit 2; $counts, nothing changed"
    else
        for other in "$all_folder" "$user_folder"; do
            [ "$other" = "$folder" ] || [ ! -e "$(unix_path "$other")" ] ||
                fail "left behind in $other: $(listing "$(unix_path "$other")")"
        done
        echo "exit 0; $counts, in $folder"
    fi
    wait_for_wine 60
    forget_all
done

# Each mode's uninstaller started on its own (with no _?=, as a double-click
# starts it) beside a stand-in of the other mode: an entry, a folder with a
# tallywick.exe, and a shortcut.
# name | setup's switch | the stand-in's hive, folder and Start menu
alone=(
    "the per-user uninstaller beside an all-users copy|/CurrentUser|HKLM|C:\\Program Files\\Tallywick|$all_menu"
    "the all-users uninstaller beside a per-user copy|/AllUsers|HKCU|$user_folder|$user_menu"
)
for entry in "${alone[@]}"; do
    IFS='|' read -r case switch stand_hive stand_folder stand_menu <<<"$entry"
    echo "== $case"
    batch "\"$(winepath -w "$setup")\" /S $switch" "exit /b %errorlevel%" ||
        fail "setup ended with status $?"
    wait_for_wine 120
    if [ "$switch" = /AllUsers ]; then
        folder=$all_folder menu=$all_menu own_hive=HKLM
    else
        folder=$user_folder menu=$user_menu own_hive=HKCU
    fi
    stand_dir=$(unix_path "$stand_folder")
    mkdir -p "$stand_dir"
    cp "$(unix_path "$folder")/tallywick.exe" "$stand_dir/"
    cp "$menu/Tallywick.lnk" "$stand_menu/"
    for value in "DisplayName=Tallywick" "InstallLocation=$stand_folder" \
        "UninstallString=\"$stand_folder\\uninstall.exe\""; do
        timeout 60 wine reg add "$stand_hive\\$uninstall_key" /v "${value%%=*}" \
            /d "${value#*=}" /f >/dev/null || fail "cannot write the stand-in's entry"
    done
    [ "$(machine_counts)" = "copies 2, entries 2, shortcuts 2" ] ||
        fail "with the stand-in: $(machine_counts)"
    stand_before=$(machine_state | grep -e "^$stand_hive " -e "^$stand_menu/" -e "^$stand_dir:")
    status=0
    batch "\"$folder\\uninstall.exe\" /S" "exit /b %errorlevel%" || status=$?
    # It hands over to a copy of itself in TEMP and returns.
    wait_for_wine 120
    [ "$status" -eq 0 ] || fail "the uninstaller exited $status"
    stand_after=$(machine_state | grep -e "^$stand_hive " -e "^$stand_menu/" -e "^$stand_dir:")
    [ "$stand_before" = "$stand_after" ] ||
        fail "the stand-in changed: $(diff <(echo "$stand_before") <(echo "$stand_after"))"
    [ ! -e "$(unix_path "$folder")" ] ||
        fail "left behind in $folder: $(listing "$(unix_path "$folder")")"
    ! has_key "$own_hive\\$uninstall_key" || fail "its own $own_hive entry is still there"
    [ ! -e "$menu/Tallywick.lnk" ] || fail "its own shortcut is still there"
    [ "$(machine_counts)" = "copies 1, entries 1, shortcuts 1" ] ||
        fail "then: $(machine_counts)"
    echo "exit $status; its own copy, $own_hive entry and shortcut gone, the stand-in whole" \
        "($(machine_counts))"
    forget_all
    rm -rf "$stand_dir"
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
