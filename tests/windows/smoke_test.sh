#!/bin/bash
# Drives the real tallywick.exe under Wine on an X display: the window comes
# up, 255 typed into Decimal converts on Enter (the fields are read back
# through the clipboard, which Wine shares with X), Ctrl+A opens the About
# box wholly on the screen, and Alt+X ends the program with status 0. Every
# wait is bounded.
#
# Usage: smoke_test.sh PROGRAM WINE_COMMAND...
#   PROGRAM is the exe, or anything the command starts it by (a shortcut
#   for `wine start /wait /unix`).
set -euo pipefail

program=$1
shift
[ "$#" -gt 0 ] || { echo "usage: $0 PROGRAM WINE_COMMAND..." >&2; exit 2; }
# shellcheck source=tests/windows/wine_window.sh
. "$(dirname "$0")/wine_window.sh"

start_program "$@" "$program"
focus_main_window

# The Decimal field has the focus at start.
timeout 10 xdotool type --delay 50 255 || fail "xdotool type"
keys Return
sleep 0.5
expect_field Decimal 255
keys Tab
expect_field Hex FF
keys Tab
expect_field Binary 11111111

# Ctrl+A opens the About box even while a field has the focus, and the box
# lies wholly on the screen although the small main window is near its edge.
keys ctrl+a
about=$(find_window 20 "About Tallywick") || fail "Ctrl+A opened no About box"
eval "$(xdotool getwindowgeometry --shell "$about")"
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
echo "window About Tallywick is up at ${X},${Y}, ${WIDTH}x${HEIGHT}" \
    "on a ${screen_width}x${screen_height} screen"
if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] ||
    [ $((X + WIDTH)) -gt "$screen_width" ] ||
    [ $((Y + HEIGHT)) -gt "$screen_height" ]; then
    fail "the About box is not wholly on the screen"
fi
timeout 10 xdotool windowfocus --sync "$about" || true
keys Return
deadline=$((SECONDS + 20))
while xdotool search --onlyvisible --name '^About Tallywick$' >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the About box does not close"
    sleep 0.3
done

quit_with_alt_x
echo "smoke test passed"
