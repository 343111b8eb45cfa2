#!/bin/bash
# Pastes into the number fields of the real tallywick.exe under Wine with
# Ctrl+V, from the X clipboard. A Windows edit control holds 30,000
# characters unless told otherwise and cuts a longer paste, after which the
# cut text would convert: the fields must hold the whole paste, so that
# 40,000 ones followed by x stay text that is not a number, while 40,000
# characters that are a number convert. The fields are read through the
# window system (field_texts.exe), which leaves the clipboard alone.
#
# Usage: paste_test.sh TALLYWICK_EXE FIELD_TEXTS_EXE WINE_COMMAND...
set -euo pipefail

# shellcheck source=tests/windows/wine_window.sh
. "$(dirname "$0")/wine_window.sh"
take_exe_helper_and_wine FIELD_TEXTS "$@"

# Sets decimal and hex to what the first two of the three fields hold.
read_fields() {
    local texts
    mapfile -t texts < <(timeout 30 "${wine[@]}" "$helper_exe" |
        tr -d '\r')
    [ "${#texts[@]}" -eq 3 ] || fail "read ${#texts[@]} fields, not 3"
    decimal=${texts[0]} hex=${texts[1]}
}

# Waits up to 10 s for Decimal and Hex to show $1 and $2.
expect_fields() {
    local deadline=$((SECONDS + 10))
    while :; do
        read_fields
        if [ "$decimal" = "$1" ] && [ "$hex" = "$2" ]; then
            echo "Decimal shows ${1:0:24}$([ "${#1}" -le 24 ] ||
                echo "... (${#1} characters)"), Hex $2"
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "Decimal shows '${decimal:0:24}' (${#decimal} characters)" \
                "and Hex '${hex:0:24}' (${#hex} characters);" \
                "expected '${1:0:24}' (${#1} characters) and '$2'"
        sleep 0.5
    done
}

repeat() { printf "%${2}s" "" | tr ' ' "$1"; }
ones_then_x="$(repeat 1 40000)x"
zeros_then_max="$(repeat 0 39990)4294967295"

start_program "${wine[@]}" "$exe"
focus_main_window

# A first conversion, so that one that should not happen would show.
timeout 10 xdotool type --delay 50 255 || fail "xdotool type"
keys Return
expect_fields 255 FF

# Each case: the field pasted into (0 Decimal, 1 Hex), the text pasted over
# the field's own, then what Decimal and Hex show after Enter. Each case
# starts and ends with the focus in Decimal.
cases=(
    "0|$ones_then_x|$ones_then_x|FF"
    "0|$zeros_then_max|4294967295|FFFFFFFF"
    "1|1F|31|1F"
)
for case in "${cases[@]}"; do
    IFS='|' read -r field pasted want_decimal want_hex <<<"$case"
    echo "== paste ${#pasted} characters into field $field"
    offer_clipboard "$pasted"
    for _ in $(seq "$field"); do keys Tab; done
    # Wine takes a new X clipboard in a moment after it changes and pastes
    # its own last one until then, so a paste that brought another text (or
    # none) is made again over it. A paste that was cut is a start of the
    # offered text, and fails at once: pasting again would find the field's
    # limit raised by the first overflow.
    deadline=$((SECONDS + 30))
    while :; do
        keys Home shift+End ctrl+v
        read_fields
        texts=("$decimal" "$hex")
        got=${texts[$field]}
        [ "$got" != "$pasted" ] || break
        if [ -n "$got" ] && [ "${pasted:0:${#got}}" = "$got" ]; then
            fail "the paste was cut: field $field holds ${#got} of" \
                "${#pasted} characters"
        fi
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "field $field holds ${#got} characters after a paste of" \
                "${#pasted}"
        sleep 1
    done
    echo "field $field holds the whole paste"
    keys Return
    expect_fields "$want_decimal" "$want_hex"
    for _ in $(seq "$field"); do keys shift+Tab; done
done

quit_with_alt_x
echo "paste test passed"
