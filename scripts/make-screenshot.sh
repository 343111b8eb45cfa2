#!/bin/bash
# Makes docs/screenshot.png, the README's picture of the window as GNOME
# shows it: builds Tallywick if needed, starts it under GNOME's compositor
# (mutter) with GNOME's default font (Cantarell 11) and title-bar buttons
# (button-layout 'appmenu:close'), converts 255 from the Decimal field and
# captures the window with its title bar and menu bar.
#
# Usage: scripts/make-screenshot.sh [--x11]
# By default on mutter's Wayland, headless, as GNOME runs today (mutter 49
# and later have no X11 mode): GTK draws the title bar, the keys go in
# through mutter's remote-desktop interface and the picture comes from its
# screen-cast interface over PipeWire (scripts/screencast-frame.py). With
# --x11, under mutter as the X11 window manager on Xvfb (mutter 48 and
# earlier), which draws the title bar itself.
# Installs what it needs (scripts/deps.sh build screenshot).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/screenshot
program=$build/src/app/tallywick

fail() {
    echo "make-screenshot.sh: $*" >&2
    exit 1
}

case "${1:-}" in
--on-display) ;;
"" | --x11)
    scripts/deps.sh build screenshot
    cmake -S . -B "$build" -DTALLYWICK_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target tallywick
    mkdir -p docs
    desktop=mutter-wayland
    [ "${1:-}" != --x11 ] || desktop=mutter
    exec timeout 120 scripts/on-display.sh --desktop "$desktop" "$0" \
        --on-display
    ;;
*)
    echo "usage: $0 [--x11]" >&2
    exit 2
    ;;
esac

# From here on: on the display and session bus of on-display.sh, under
# mutter.
work=$(mktemp -d)
pids=()
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# ImageMagick 7 (Debian 13 and later) is magick; 6 is convert-im6.q16.
if command -v magick >/dev/null; then
    magick=magick
else
    magick=convert-im6.q16
fi

# The rounded corners of the title bar show through.
corners_clear() {
    local width=$1
    "$magick" png:- -alpha set -fill none -fuzz 10% \
        -draw 'color 0,0 floodfill' \
        -draw "color $((width - 1)),0 floodfill" -strip docs/screenshot.png
}

# Waits up to 30 seconds for a command to succeed.
wait_for() {
    local i
    for ((i = 0; i < 300; i++)); do
        if "$@"; then
            return 0
        fi
        sleep 0.1
    done
    fail "timed out waiting for: $*"
}

if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    # GTK on Wayland reads GNOME's settings from GSettings, here from a
    # private key file; a steady text cursor, so that the picture does not
    # depend on when the blink is caught.
    mkdir -p "$work/config/glib-2.0/settings"
    cat >"$work/config/glib-2.0/settings/keyfile" <<'EOF'
[org/gnome/desktop/interface]
font-name='Cantarell 11'
cursor-blink=false

[org/gnome/desktop/wm/preferences]
button-layout='appmenu:close'
EOF
    # mutter's screen cast goes out over PipeWire, whose session manager
    # links it to the reader: both in on-display.sh's XDG_RUNTIME_DIR, with
    # their state kept out of the user's.
    XDG_STATE_HOME=$work/state pipewire >"$work/pipewire.log" 2>&1 &
    pids+=($!)
    wait_for test -S "$XDG_RUNTIME_DIR/pipewire-0"
    XDG_STATE_HOME=$work/state wireplumber >"$work/wireplumber.log" 2>&1 &
    pids+=($!)

    # The program's protocol log tells the window's size without its
    # shadow (xdg_surface.set_window_geometry).
    XDG_CONFIG_HOME=$work/config GSETTINGS_BACKEND=keyfile \
        WAYLAND_DEBUG=client "$program" 2>"$work/program.log" &
    pids+=($!)
    window_geometry() {
        sed -n 's/.*xdg_surface[@#][0-9]*\.set_window_geometry(\(.*\))$/\1/p' \
            "$work/program.log" | tail -n 1 | tr -d ' '
    }
    wait_for grep -q 'set_window_geometry' "$work/program.log"
    # Within the window, the focus starts in the Decimal field.
    sleep 1
    scripts/screencast-frame.py "$work/screen.png" 2 5 5 Return
    IFS=, read -r _ _ width height <<<"$(window_geometry)"

    # The window is the one light thing on the dark background: its bounds
    # are those of the light pixels, and its size must be the one GTK gave.
    box=$("$magick" "$work/screen.png" -colorspace gray \
        -threshold 50% -format '%@' info:)
    [ "${box%%+*}" = "${width}x$height" ] ||
        fail "found a window of ${box%%+*} at ${box#*+}, GTK made it" \
            "${width}x$height"
    "$magick" "$work/screen.png" -crop "$box" +repage png:- |
        corners_clear "$width"
    echo "make-screenshot.sh: wrote docs/screenshot.png"
    exit 0
fi

# X11: GTK's font and a steady text cursor in settings.ini.
mkdir -p "$work/config/gtk-3.0"
printf '[Settings]\ngtk-font-name=Cantarell 11\ngtk-cursor-blink=false\n' \
    >"$work/config/gtk-3.0/settings.ini"

XDG_CONFIG_HOME=$work/config "$program" &
pid=$!
pids+=("$pid")

# GTK also makes an unmapped leader window with the same name, and mutter 44
# and later draw the frame in a window of another program's
# (mutter-x11-frames) with the same name too.
window=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$pid" \
    --name '^Tallywick$' | head -n 1)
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
# top, bottom).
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
    "$magick" png:- -crop "${width}x${height}+$x+$y" +repage png:- |
    corners_clear "$width"
echo "make-screenshot.sh: wrote docs/screenshot.png"
