#!/bin/sh
# The test launcher of the window tests' desktop rows: CTest runs every
# discovered test of such a binary through it, listing included. A row's
# tests carry TALLYWICK_DESKTOP_ROW, the scripts/on-display.sh options of
# their desktop, so each test gets a display and desktop of its own (wx
# learns the decorations' size once per process, so only a process's first
# window opens as the program's does). Without it, as when the tests are
# listed, the binary runs as it is.
#
# Usage: tests/support/desktop_row.sh BINARY [ARG...]
set -eu

if [ -z "${TALLYWICK_DESKTOP_ROW+set}" ]; then
    exec "$@"
fi
options=$TALLYWICK_DESKTOP_ROW
unset TALLYWICK_DESKTOP_ROW
# The row's scale, for the tests to see that it reached GTK.
scale=$(printf '%s\n' "$options" | sed -n 's/.*--scale \([0-9]*\).*/\1/p')
export TALLYWICK_ROW_SCALE="${scale:-1}"
# Its font likewise: the --font size in the --font-family (Sans unless
# given); with no --font, GNOME's Cantarell 11 on Wayland, and on X11 the
# caller's, which nobody checks.
option() {
    printf '%s\n' "$options" | sed -n "s/.*--$1 \([^ ]*\).*/\1/p"
}
size=$(option font)
family=$(option font-family)
desktop=$(option desktop)
unset TALLYWICK_ROW_FONT
if [ -n "$size" ]; then
    export TALLYWICK_ROW_FONT="${family:-Sans} $size"
elif [ "$desktop" = weston ] || [ "$desktop" = mutter-wayland ]; then
    export TALLYWICK_ROW_FONT="Cantarell 11"
fi
# The options are separate words, none with a blank.
# shellcheck disable=SC2086
exec "$(dirname "$0")/../../scripts/on-display.sh" $options "$@"
