#!/bin/bash
# Makes docs/screenshot.png, the README's picture of the window: builds
# Tallywick if needed, starts it on a virtual display with no window manager,
# converts 255 from the Decimal field and captures the window with its menu
# bar.
# Needs: xvfb xauth dbus xdotool imagemagick (checked, not installed), and
# the build packages (scripts/deps.sh build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/screenshot
program=$build/src/app/tallywick

if [ "${1:-}" != --on-display ]; then
    for tool in Xvfb xvfb-run xauth dbus-run-session xdotool import \
        convert-im6.q16; do
        if ! command -v "$tool" >/dev/null; then
            echo "make-screenshot.sh: $tool is missing; install xvfb xauth" \
                "dbus xdotool imagemagick" >&2
            exit 1
        fi
    done
    scripts/deps.sh build
    cmake -S . -B "$build" -DTALLYWICK_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target tallywick
    mkdir -p docs
    exec timeout 120 scripts/on-display.sh "$0" --on-display
fi

# A steady text cursor, so that the picture does not depend on when the
# blink is caught.
config=$(mktemp -d)
mkdir -p "$config/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$config/gtk-3.0/settings.ini"

XDG_CONFIG_HOME=$config "$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$config"' EXIT

# GTK also makes an unmapped leader window with the same name.
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tallywick$' |
    head -n 1)
# With no window manager nobody gives the window the keyboard focus; within
# it, the focus starts in the Decimal field.
xdotool windowfocus --sync "$window"
xdotool type --delay 50 255
xdotool key Return
# Let the fields repaint with the converted values.
sleep 1

import -window "$window" png:- | convert-im6.q16 png:- -strip docs/screenshot.png
echo "make-screenshot.sh: wrote docs/screenshot.png"
