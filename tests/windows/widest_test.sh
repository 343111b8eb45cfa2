#!/bin/bash
# Converts the widest numbers in the real tallywick.exe under Wine, typed
# into their fields, and checks that Decimal and Hex show each whole: with
# the caret after the last digit, as after typing, the text is not scrolled
# (its first digit starts where the control's text area does) and the caret
# lies inside that area. The widest values are there, and the widest texts
# of fonts whose digits differ in width. The fields are read through the
# window system (field_extents.exe).
#
# Usage: widest_test.sh TALLYWICK_EXE FIELD_EXTENTS_EXE WINE_COMMAND...
set -euo pipefail

# shellcheck source=tests/windows/wine_window.sh
. "$(dirname "$0")/wine_window.sh"
take_exe_helper_and_wine FIELD_EXTENTS "$@"

# Waits up to 10 s until Decimal and Hex show $1 and $2, then checks that
# each shows its text whole.
expect_whole() {
    local deadline=$((SECONDS + 10)) lines=() name text left right first \
        last caret width i
    while :; do
        mapfile -t lines < <(timeout 30 "${wine[@]}" "$helper_exe" |
            tr -d '\r')
        [ "${#lines[@]}" -eq 3 ] || fail "read ${#lines[@]} fields, not 3"
        [ "${lines[0]%% *}" = "$1" ] && [ "${lines[1]%% *}" = "$2" ] && break
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "Decimal and Hex show '${lines[0]}' and '${lines[1]}'," \
                "expected $1 and $2"
        sleep 0.5
    done
    for i in 0 1; do
        name=$([ "$i" -eq 0 ] && echo Decimal || echo Hex)
        read -r text left right first last caret width <<<"${lines[$i]}"
        echo "$name shows $text in a field $width wide: text area $left" \
            "to $right, first digit at $first, last at $last, caret at $caret"
        [ "$first" -eq "$left" ] ||
            fail "$name: the text is scrolled, its first digit cut"
        [ "$last" -lt "$right" ] || fail "$name: the last digit is cut"
        [ "$caret" -le "$right" ] ||
            fail "$name: the caret after the text is outside the text area"
    done
}

# Replaces the focused field's text with $1 by typing, and converts.
type_and_convert() {
    keys Home shift+End
    timeout 10 xdotool type --delay 50 "$1" || fail "xdotool type"
    keys Return
}

start_program "${wine[@]}" "$exe"
focus_main_window

# The Decimal field has the focus at start; Tab leads to Hex, Shift+Tab
# back. The last two are the widest texts where digits differ in width
# (Cantarell's 0 and 9 are wider than its 1, most fonts' D than their F).
type_and_convert 4294967295
expect_whole 4294967295 FFFFFFFF
keys Tab
type_and_convert FFFFFFFF
expect_whole 4294967295 FFFFFFFF
keys shift+Tab
type_and_convert 4099999999
expect_whole 4099999999 F46108FF
keys Tab
type_and_convert DDDDDDDD
expect_whole 3722304989 DDDDDDDD

quit_with_alt_x
echo "widest numbers test passed"
