# shellcheck shell=bash
# Shared by the scripts that drive tallywick.exe under Wine on an X display
# (sourced, not run). Starts the program, finds its windows, sends keys and
# reads fields back through the clipboard, which Wine shares with X. Every
# wait is bounded, and whatever was started is ended on exit.

[ -n "${DISPLAY-}" ] || { echo "no X display" >&2; exit 2; }

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

app=""
clipboard_owner=""
end_started() {
    local pid
    for pid in $app $clipboard_owner; do
        kill "$pid" 2>/dev/null || true
    done
}
trap end_started EXIT

# For a script run as SCRIPT TALLYWICK_EXE HELPER_EXE WINE_COMMAND..., where
# HELPER_EXE reads the program's fields: sets exe, helper_exe and the array
# wine from "$@" after $1, the helper's name for the usage line.
# shellcheck disable=SC2034 # the sourcing script uses them
take_exe_helper_and_wine() {
    local helper=$1
    shift
    [ "$#" -gt 2 ] || {
        echo "usage: $0 TALLYWICK_EXE ${helper}_EXE WINE_COMMAND..." >&2
        exit 2
    }
    exe=$1
    helper_exe=$2
    shift 2
    wine=("$@")
}

# Starts COMMAND... in the background as the program under test.
start_program() {
    "$@" &
    app=$!
}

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

# Finds the main window and gives it the keyboard focus, which nothing else
# does without a window manager. The first start of a prefix is slow.
focus_main_window() {
    main=$(find_window 120 Tallywick) || fail "no window titled Tallywick"
    echo "window Tallywick is up"
    timeout 10 xdotool windowfocus --sync "$main" ||
        fail "cannot focus the window"
    # Keys sent in the first second after a window maps can be lost.
    sleep 1
}

keys() {
    timeout 10 xdotool key --delay 50 "$@" || fail "xdotool key $*"
}

# Offers TEXT on the clipboard until something else takes it over. The
# xclip that offered the text before ends by itself once this one has taken
# its place (killing it could cut Wine off in the middle of reading it).
offer_clipboard() {
    local before=$clipboard_owner deadline
    printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    clipboard_owner=$!
    deadline=$((SECONDS + 10))
    until [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null |
        head -c 64)" = "$(printf '%s' "$1" | head -c 64)" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "xclip does not offer the text"
        sleep 0.2
    done
    if [ -n "$before" ]; then
        while kill -0 "$before" 2>/dev/null; do
            [ "$SECONDS" -lt "$deadline" ] || fail "xclip $before does not end"
            sleep 0.1
        done
    fi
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

# Ends the program with Alt+X from the main window and expects status 0.
quit_with_alt_x() {
    timeout 10 xdotool windowfocus --sync "$main" || true
    keys alt+x
    local deadline=$((SECONDS + 30)) status=0
    while kill -0 "$app" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || fail "Alt+X did not end the program"
        sleep 0.3
    done
    wait "$app" || status=$?
    app=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
    echo "Alt+X ended the program with status 0"
}
