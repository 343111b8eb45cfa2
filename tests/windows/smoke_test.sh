#!/bin/bash
# Drives the real tallywick.exe under Wine on an X display: the window comes
# up, 255 typed into Decimal converts on Enter (the fields are read back
# through the clipboard, which Wine shares with X), Ctrl+A opens the About
# box, and Alt+X ends the program with status 0. Every wait is bounded.
#
# Usage: smoke_test.sh TALLYWICK_EXE WINE_COMMAND...
set -euo pipefail

exe=$1
shift
[ "$#" -gt 0 ] || { echo "usage: $0 TALLYWICK_EXE WINE_COMMAND..." >&2; exit 2; }
[ -n "${DISPLAY-}" ] || { echo "smoke_test: no X display" >&2; exit 2; }

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$@" "$exe" &
app=$!
cleanup() {
    if kill -0 "$app" 2>/dev/null; then
        kill "$app" 2>/dev/null || true
    fi
}
trap cleanup EXIT

# Waits up to $1 seconds for a visible window named exactly $2; prints its id.
find_window() {
    local deadline=$((SECONDS + $1)) ids
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$app" 2>/dev/null || fail "the program ended early"
        if ids=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null); then
            echo "$ids" | head -n 1
            return 0
        fi
        sleep 0.5
    done
    return 1
}

# The first start of a Wine prefix is slow, so the main window gets longer.
main=$(find_window 120 Tallywick) || fail "no window titled Tallywick"
echo "window Tallywick is up"
# Without a window manager nothing gives the window the keyboard focus.
timeout 10 xdotool windowfocus --sync "$main" || fail "cannot focus the window"
sleep 1

keys() {
    timeout 10 xdotool key --delay 50 "$@" || fail "xdotool key $*"
}

# Selects the focused field's text with the keyboard, copies it and waits up
# to 10 s for the clipboard to hold $2; $1 names the field for messages.
expect_field() {
    local deadline=$((SECONDS + 10)) text=""
    keys Home shift+End ctrl+c
    while [ "$SECONDS" -lt "$deadline" ]; do
        text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
        [ "$text" = "$2" ] && { echo "$1 shows $2"; return 0; }
        sleep 0.3
    done
    fail "$1 shows '$text', expected '$2'"
}

# The Decimal field has the focus at start.
timeout 10 xdotool type --delay 50 255 || fail "xdotool type"
keys Return
sleep 0.5
expect_field Decimal 255
keys Tab
expect_field Hex FF
keys Tab
expect_field Binary 11111111

# Ctrl+A opens the About box even while a field has the focus.
keys ctrl+a
about=$(find_window 20 "About Tallywick") || fail "Ctrl+A opened no About box"
echo "window About Tallywick is up"
timeout 10 xdotool windowfocus --sync "$about" || true
keys Return
deadline=$((SECONDS + 20))
while xdotool search --onlyvisible --name '^About Tallywick$' >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the About box does not close"
    sleep 0.3
done

# Alt+X ends the program, with status 0.
timeout 10 xdotool windowfocus --sync "$main" || true
keys alt+x
deadline=$((SECONDS + 30))
while kill -0 "$app" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "Alt+X did not end the program"
    sleep 0.3
done
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "Alt+X ended the program with status 0"
echo "smoke test passed"
