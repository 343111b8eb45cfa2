#!/bin/bash
# Makes docs/screenshot.png, the README's picture of the window: builds
# Tallywick if needed, starts it on a virtual display under GNOME's window
# manager (mutter), converts 255 from the Decimal field and captures the
# window as users see it, with its title bar and menu bar.
# Needs: xvfb xauth dbus xdotool imagemagick mutter x11-utils (checked, not
# installed), and the build packages (scripts/deps.sh build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/screenshot
program=$build/src/app/tallywick

if [ "${1:-}" != --on-display ]; then
    for tool in Xvfb xvfb-run xauth dbus-run-session xdotool import \
        convert-im6.q16 mutter xprop xwininfo; do
        if ! command -v "$tool" >/dev/null; then
            echo "make-screenshot.sh: $tool is missing; install xvfb xauth" \
                "dbus xdotool imagemagick mutter x11-utils" >&2
            exit 1
        fi
    done
    scripts/deps.sh build
    cmake -S . -B "$build" -DTALLYWICK_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target tallywick
    mkdir -p docs
    exec timeout 120 scripts/on-display.sh --desktop mutter "$0" --on-display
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
# The window manager's frame around it, the root window's child: what the
# picture shows.
frame=$window
while :; do
    parent=$(xwininfo -children -id "$frame" |
        sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" \
        != "$parent" ] || break
    frame=$parent
done
# Within the window, the focus starts in the Decimal field.
xdotool windowactivate --sync "$window"
xdotool type --delay 50 255
xdotool key Return
# Let the fields repaint with the converted values.
sleep 1

# The frame window also holds the window manager's invisible resize borders;
# the picture keeps the part that is seen (_NET_FRAME_EXTENTS: left, right,
# top, bottom), and the rounded corners of the title bar show through.
geometry() { xwininfo -id "$1" | sed -n "s/^ *$2: *//p"; }
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS |
    sed 's/.*= //; s/,/ /g')
x=$(($(geometry "$window" 'Absolute upper-left X') -
    $(geometry "$frame" 'Absolute upper-left X') - left))
y=$(($(geometry "$window" 'Absolute upper-left Y') -
    $(geometry "$frame" 'Absolute upper-left Y') - top))
width=$(($(geometry "$window" Width) + left + right))
height=$(($(geometry "$window" Height) + top + bottom))

import -window "$frame" png:- |
    convert-im6.q16 png:- -crop "${width}x${height}+$x+$y" +repage \
        -alpha set -fill none -draw 'color 0,0 floodfill' \
        -draw "color $((width - 1)),0 floodfill" -strip docs/screenshot.png
echo "make-screenshot.sh: wrote docs/screenshot.png"
