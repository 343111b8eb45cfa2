#!/bin/sh
# Runs a command on a private virtual X display (Xvfb) with a private D-Bus
# session bus, and ends both when the command ends. Every script that needs a
# display, the tests' included, goes through here.
#
# Usage: scripts/on-display.sh COMMAND [ARG...]
#
# The display is the outer of the two and the bus runs inside it. So the bus
# is in place before any program starts, and neither GTK nor its
# accessibility bridge starts a bus of its own through X11 (one that would
# outlive the run); what the bus starts on demand (the accessibility bus)
# inherits the display; and when the command ends, the bus and what it
# started go first, then the display.
set -eu

if [ "$#" -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi

# -noreset: the server would otherwise reset whenever its last client leaves,
# and so forget a keyboard layout set with setxkbmap.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
    dbus-run-session -- "$@"
