#!/bin/sh
# shellcheck disable=SC2317 # functions run by a trap look unreachable
# Runs a command on a private virtual X display (Xvfb) with a private D-Bus
# session bus, and ends both when the command ends. Every script that needs a
# display, the tests' included, goes through here.
#
# Usage: scripts/on-display.sh [OPTION...] COMMAND [ARG...]
#
# With no option the display is bare: no window manager, and the font, scale
# and keyboard layout the caller's environment gives (GDK_SCALE,
# GDK_DPI_SCALE, XDG_CONFIG_HOME...). The options put a desktop on it and
# set how it looks:
#   --desktop NAME      openbox, xfwm4, mutter or kwin (X11 window managers on
#                       the display), weston or mutter-wayland (headless Wayland
#                       compositors; the command gets WAYLAND_DISPLAY and
#                       GDK_BACKEND=wayland, and no DISPLAY)
#   --font POINTS       the GTK font, Sans of that size (through a private
#                       XDG_CONFIG_HOME: GTK's settings.ini on X11, GSettings'
#                       key file org/gnome/desktop/interface font-name on
#                       Wayland)
#   --scale N           GDK_SCALE=N on X11; on Wayland the compositor's output
#                       at scale N (a whole number), of 1280x1024 logical px
#   --text-scale F      GDK_DPI_SCALE=F
#   --layout LAYOUTS    setxkbmap -layout LAYOUTS (X11 only)
#   --display N         use X display :N rather than the first free one
# The desktop is started before the command, waited for (30 seconds at
# most) and ended after it; the command's status is the script's. A desktop
# that cannot run here (not installed, or mutter without its X11 mode) is
# not the command's failure: the script says why on stderr, in a line
# starting "SKIPPED:", and exits 77 without running the command (CTest's
# SKIP_RETURN_CODE for the tests).
#
# The display is the outer of the two and the bus runs inside it. So the bus
# is in place before any program starts, and neither GTK nor its
# accessibility bridge starts a bus of its own through X11 (one that would
# outlive the run); what the bus starts on demand (the accessibility bus)
# inherits the display; and when the command ends, the bus and what it
# started go first, then the display.
set -eu

usage() {
    echo "usage: $0 [--desktop NAME] [--font POINTS] [--scale N]" \
        "[--text-scale F] [--layout LAYOUTS] [--display N]" \
        "COMMAND [ARG...]" >&2
    exit 2
}
skip() {
    echo "SKIPPED: $*" >&2
    exit 77
}

if [ "${1:-}" != --in-session ]; then
    [ "$#" -gt 0 ] || usage
    options=""
    server=-a
    while [ "$#" -gt 0 ]; do
        case "$1" in
        --desktop)
            case "${2:-}" in
            openbox | xfwm4 | mutter | kwin | weston | mutter-wayland) ;;
            *) echo "$0: unknown desktop '${2:-}'" >&2; usage ;;
            esac
            TALLYWICK_DESKTOP=$2 ;;
        --font) TALLYWICK_FONT=${2:?} ;;
        --scale) TALLYWICK_SCALE=${2:?} ;;
        --text-scale) TALLYWICK_TEXT_SCALE=${2:?} ;;
        --layout) TALLYWICK_LAYOUT=${2:?} ;;
        --display)
            case "${2:-}" in
            "" | *[!0-9]*) echo "$0: bad display number '${2:-}'" >&2; usage ;;
            esac
            server="-n $2"
            shift 2
            continue ;;
        --*) echo "$0: unknown option '$1'" >&2; usage ;;
        *) break ;;
        esac
        options=yes
        shift 2
    done
    [ "$#" -gt 0 ] || usage

    command -v xvfb-run >/dev/null ||
        skip "xvfb-run is not installed (scripts/deps.sh test)"
    need=${TALLYWICK_DESKTOP:-}
    [ "$need" != mutter-wayland ] || need=mutter
    [ "$need" != kwin ] || need=kwin_x11
    if [ -n "$need" ] && ! command -v "$need" >/dev/null; then
        skip "$need is not installed (scripts/deps.sh desktops)"
    fi
    # mutter 49 and later have no X11 mode: GNOME runs on Wayland alone.
    if [ "${TALLYWICK_DESKTOP:-}" = mutter ] &&
        ! mutter --help 2>&1 | grep -q -- '--x11[[:space:]]'; then
        skip "$(mutter --version 2>&1 | head -n 1) has no X11 mode" \
            "(mutter --x11: Unknown option), so no X11 window manager"
    fi
    if [ -n "${TALLYWICK_LAYOUT:-}" ] && ! command -v setxkbmap >/dev/null
    then
        skip "setxkbmap is not installed (scripts/deps.sh desktops)"
    fi

    # -noreset: the server would otherwise reset whenever its last client
    # leaves, and so forget a keyboard layout set with setxkbmap.
    on_display() {
        # shellcheck disable=SC2086 # $server is one option or two
        exec xvfb-run $server \
            -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
            dbus-run-session -- "$@"
    }
    [ -n "$options" ] || on_display "$@"
    export TALLYWICK_DESKTOP TALLYWICK_FONT TALLYWICK_SCALE \
        TALLYWICK_TEXT_SCALE TALLYWICK_LAYOUT
    on_display "$0" --in-session "$@"
fi

# From here on: inside the display and the bus, with the options in
# TALLYWICK_* variables.
shift
desktop=${TALLYWICK_DESKTOP:-}
font=${TALLYWICK_FONT:-}
scale=${TALLYWICK_SCALE:-}
text_scale=${TALLYWICK_TEXT_SCALE:-}
layout=${TALLYWICK_LAYOUT:-}
unset TALLYWICK_DESKTOP TALLYWICK_FONT TALLYWICK_SCALE TALLYWICK_TEXT_SCALE \
    TALLYWICK_LAYOUT

work=$(mktemp -d)
desktop_pid=""
# Ends the desktop: asked first, then forced after five seconds.
end_desktop() {
    [ -n "$desktop_pid" ] || return 0
    kill "$desktop_pid" 2>/dev/null || true
    i=0
    while kill -0 "$desktop_pid" 2>/dev/null && [ "$i" -lt 50 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    kill -9 "$desktop_pid" 2>/dev/null || true
    wait "$desktop_pid" 2>/dev/null || true
    desktop_pid=""
}
cleanup() {
    end_desktop
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

case "$desktop" in
weston | mutter-wayland) wayland=yes ;;
*) wayland="" ;;
esac
if [ -n "$font" ] && [ -z "$wayland" ]; then
    mkdir -p "$work/config/gtk-3.0"
    printf '[Settings]\ngtk-font-name=Sans %s\n' "$font" \
        >"$work/config/gtk-3.0/settings.ini"
    export XDG_CONFIG_HOME="$work/config"
fi
# GTK on Wayland reads no settings.ini: it takes a GNOME user's settings
# from GSettings, kept here in a private key file rather than dconf, also
# without --font, so that what the command changes there is the display's
# alone.
if [ -n "$wayland" ]; then
    mkdir -p "$work/config/glib-2.0/settings"
    if [ -n "$font" ]; then
        printf "[org/gnome/desktop/interface]\nfont-name='Sans %s'\n" "$font"
    fi >"$work/config/glib-2.0/settings/keyfile"
    export XDG_CONFIG_HOME="$work/config" GSETTINGS_BACKEND=keyfile
fi
# ...nor GDK_SCALE: there the scale is the compositor's output's.
[ -z "$scale" ] || [ -n "$wayland" ] || export GDK_SCALE="$scale"
[ -z "$text_scale" ] || export GDK_DPI_SCALE="$text_scale"

if [ -n "$layout" ]; then
    setxkbmap -layout "$layout"
fi

start_desktop() {
    "$@" >"$work/desktop.log" 2>&1 &
    desktop_pid=$!
}
# Waits up to 30 seconds for the check given to succeed while the desktop
# runs.
wait_for_desktop() {
    i=0
    until "$@"; do
        if ! kill -0 "$desktop_pid" 2>/dev/null; then
            echo "$0: $desktop ended before it was ready; its log:" >&2
            cat "$work/desktop.log" >&2
            exit 1
        fi
        if [ "$i" -ge 300 ]; then
            echo "$0: $desktop was not ready in 30 s; its log:" >&2
            cat "$work/desktop.log" >&2
            exit 1
        fi
        sleep 0.1
        i=$((i + 1))
    done
}
# An X11 window manager is ready once it names itself on the root window.
wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
wayland_ready() {
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]
}

case "$desktop" in
"") ;;
openbox)
    start_desktop openbox --sm-disable
    wait_for_desktop wm_ready
    ;;
xfwm4)
    start_desktop xfwm4 --sm-client-disable
    wait_for_desktop wm_ready
    ;;
mutter)
    start_desktop mutter --x11 --replace --sm-disable
    wait_for_desktop wm_ready
    ;;
kwin)
    # Its settings, and those of the shortcut service it has the bus start,
    # go to a private directory rather than the user's.
    mkdir -m 0700 "$work/kwin"
    dbus-update-activation-environment XDG_CONFIG_HOME="$work/kwin"
    start_desktop env XDG_CONFIG_HOME="$work/kwin" \
        XDG_RUNTIME_DIR="$work/kwin" kwin_x11 --replace
    wait_for_desktop wm_ready
    ;;
weston | mutter-wayland)
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    export WAYLAND_DISPLAY=tallywick-wayland
    # The output keeps its 1280x1024 logical size at any scale.
    width=$((1280 * ${scale:-1}))
    height=$((1024 * ${scale:-1}))
    if [ "$desktop" = weston ]; then
        # The pixman renderer draws what a screenshot shows (weston 12 and
        # later keep --use-pixman as an alias of --renderer=pixman); --debug
        # lets weston-screenshooter take one (in the command's directory).
        start_desktop weston --backend=headless-backend.so \
            --socket="$WAYLAND_DISPLAY" --width="$width" --height="$height" \
            --scale="${scale:-1}" --idle-time=0 --no-config --use-pixman \
            --debug
    else
        # A headless mutter scales its virtual monitor as a user's
        # monitors.xml says, read from mutter's own private settings.
        mkdir -p "$work/mutter"
        if [ -n "$scale" ]; then
            cat >"$work/mutter/monitors.xml" <<EOF
<monitors version="2">
  <configuration>
    <logicalmonitor>
      <x>0</x><y>0</y><scale>$scale</scale><primary>yes</primary>
      <monitor>
        <monitorspec>
          <connector>Meta-0</connector><vendor>MetaVendor</vendor>
          <product>MetaVirtualMonitor</product><serial>0x00</serial>
        </monitorspec>
        <mode><width>$width</width><height>$height</height><rate>60.000</rate></mode>
      </monitor>
    </logicalmonitor>
  </configuration>
</monitors>
EOF
        fi
        start_desktop env XDG_CONFIG_HOME="$work/mutter" \
            mutter --headless --wayland --no-x11 \
            --virtual-monitor "${width}x$height" \
            --wayland-display="$WAYLAND_DISPLAY"
    fi
    wait_for_desktop wayland_ready
    export GDK_BACKEND=wayland
    unset DISPLAY
    ;;
esac

status=0
"$@" || status=$?
end_desktop
exit "$status"
