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
#                       GDK_BACKEND=wayland, no DISPLAY, and GNOME's default
#                       font and title-bar buttons, below), gnome-shell
#                       (GNOME Shell, headless on Wayland likewise, in its
#                       unsafe mode so that the command may ask it over
#                       D-Bus what it shows: org.gnome.Shell.Eval and
#                       org.gnome.Shell.Introspect), or mutter-gnome (mutter
#                       as GNOME runs it here: mutter where it has an X11
#                       mode, else mutter-wayland)
#   --font POINTS       the GTK font, Sans of that size (through a private
#                       XDG_CONFIG_HOME: GTK's settings.ini on X11, GSettings'
#                       key file org/gnome/desktop/interface font-name on
#                       Wayland, where it is otherwise GNOME's Cantarell 11
#                       and button-layout is GNOME's 'appmenu:close')
#   --font-family NAME  that font's family rather than Sans (one word)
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
    echo "usage: $0 [--desktop NAME] [--font POINTS] [--font-family NAME]" \
        "[--scale N] [--text-scale F] [--layout LAYOUTS] [--display N]" \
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
            openbox | xfwm4 | mutter | kwin | weston | mutter-wayland | \
                gnome-shell | mutter-gnome) ;;
            *) echo "$0: unknown desktop '${2:-}'" >&2; usage ;;
            esac
            TALLYWICK_DESKTOP=$2 ;;
        --font) TALLYWICK_FONT=${2:?} ;;
        --font-family) TALLYWICK_FONT_FAMILY=${2:?} ;;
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
    # mutter 49 and later have no X11 mode: GNOME runs on Wayland alone.
    mutter_has_x11() {
        mutter --help 2>&1 | grep -q -- '--x11[[:space:]]'
    }
    if [ "${TALLYWICK_DESKTOP:-}" = mutter-gnome ]; then
        TALLYWICK_DESKTOP=mutter
        if command -v mutter >/dev/null && ! mutter_has_x11; then
            TALLYWICK_DESKTOP=mutter-wayland
        fi
    fi
    need=${TALLYWICK_DESKTOP:-}
    [ "$need" != mutter-wayland ] || need=mutter
    [ "$need" != kwin ] || need=kwin_x11
    if [ -n "$need" ] && ! command -v "$need" >/dev/null; then
        skip "$need is not installed (scripts/deps.sh desktops)"
    fi
    if [ "${TALLYWICK_DESKTOP:-}" = mutter ] && ! mutter_has_x11; then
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
    export TALLYWICK_DESKTOP TALLYWICK_FONT TALLYWICK_FONT_FAMILY \
        TALLYWICK_SCALE TALLYWICK_TEXT_SCALE TALLYWICK_LAYOUT
    on_display "$0" --in-session "$@"
fi

# From here on: inside the display and the bus, with the options in
# TALLYWICK_* variables.
shift
desktop=${TALLYWICK_DESKTOP:-}
font=${TALLYWICK_FONT:-}
family=${TALLYWICK_FONT_FAMILY:-Sans}
scale=${TALLYWICK_SCALE:-}
text_scale=${TALLYWICK_TEXT_SCALE:-}
layout=${TALLYWICK_LAYOUT:-}
unset TALLYWICK_DESKTOP TALLYWICK_FONT TALLYWICK_FONT_FAMILY TALLYWICK_SCALE \
    TALLYWICK_TEXT_SCALE TALLYWICK_LAYOUT

work=$(mktemp -d)
desktop_pid=""
system_bus_pid=""
# Ends process PID with SIGNAL, then forced after five seconds; returns
# once it is gone.
end_process() {
    kill -s "$2" "$1" 2>/dev/null || true
    i=0
    while kill -0 "$1" 2>/dev/null && [ "$i" -lt 50 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    kill -9 "$1" 2>/dev/null || true
}
# Ends the desktop: asked first, then forced. GNOME Shell 43 asked to end
# dies of SIGSEGV on its way out (in meta_context_destroy), so it is not
# asked.
end_desktop() {
    [ -n "$desktop_pid" ] || return 0
    signal=TERM
    [ "$desktop" != gnome-shell ] || signal=KILL
    end_process "$desktop_pid" "$signal"
    wait "$desktop_pid" 2>/dev/null || true
    desktop_pid=""
    # kwin has the bus start its shortcut service, which saves its settings
    # into the work folder as kwin ends. It outlives kwin, so it is ended
    # too, before the folder is removed under it; it is the bus's child, not
    # this script's.
    if [ "$desktop" = kwin ]; then
        pid=$(dbus-send --session --print-reply=literal \
            --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID \
            string:org.kde.kglobalaccel 2>/dev/null | awk '{ print $2 }')
        [ -z "$pid" ] || end_process "$pid" TERM
    fi
    [ -n "$system_bus_pid" ] || return 0
    kill "$system_bus_pid" 2>/dev/null || true
    wait "$system_bus_pid" 2>/dev/null || true
    system_bus_pid=""
}
cleanup() {
    end_desktop
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

case "$desktop" in
weston | mutter-wayland | gnome-shell) wayland=yes ;;
*) wayland="" ;;
esac
if [ -n "$font" ] && [ -z "$wayland" ]; then
    mkdir -p "$work/config/gtk-3.0"
    printf '[Settings]\ngtk-font-name=%s %s\n' "$family" "$font" \
        >"$work/config/gtk-3.0/settings.ini"
    export XDG_CONFIG_HOME="$work/config"
fi
# GTK on Wayland reads no settings.ini: it takes a GNOME user's settings
# from GSettings, kept here in a private key file rather than the user's
# dconf. They are GNOME's own defaults, written out so that no schema
# override or stray setting changes them: Cantarell 11, and a title bar of
# the application menu and a close button.
if [ -n "$wayland" ]; then
    gnome_font="Cantarell 11"
    [ -z "$font" ] || gnome_font="$family $font"
    mkdir -p "$work/config/glib-2.0/settings"
    cat >"$work/config/glib-2.0/settings/keyfile" <<EOF
[org/gnome/desktop/interface]
font-name='$gnome_font'

[org/gnome/desktop/wm/preferences]
button-layout='appmenu:close'
EOF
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
# GNOME Shell is ready once its extension has put it in unsafe mode.
gnome_shell_ready() {
    dbus-send --session --print-reply=literal --dest=org.gnome.Shell \
        /org/gnome/Shell org.gnome.Shell.Eval \
        string:global.context.unsafe_mode 2>/dev/null | tr -s ' \n' ' ' |
        grep -q 'boolean true true'
}

# A headless mutter, GNOME Shell's included, scales its virtual monitor as a
# user's monitors.xml says, read from the settings folder given.
scale_monitor() {
    mkdir -p "$1"
    [ -n "$scale" ] || return 0
    cat >"$1/monitors.xml" <<EOF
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
}

# GNOME Shell on Wayland alone (no Xwayland). Its own settings are GNOME's
# defaults, and an extension of its own that turns on its unsafe mode, in
# the old form up to GNOME 44 and as a module from 45. It wants a system bus
# (login manager, accounts, power): a private one, where nothing starts.
# Where /run/systemd/seats exists it takes systemd's login manager, which
# needs logind (without it, the Shell's lock screen fails to start); with
# that hidden, it takes its stand-in. Hiding takes a mount namespace of its
# own, private, which takes root and, in a chroot, a root that is a mount
# point (.ci/chroot.sh makes it one); without, the Shell runs as it is.
start_gnome_shell() {
    shell_version=$(gnome-shell --version |
        sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
    extension=unsafe-mode@tallywick.test
    dir="$work/shell/data/gnome-shell/extensions/$extension"
    mkdir -p "$dir" "$work/shell/config/glib-2.0/settings"
    scale_monitor "$work/shell/config"
    cat >"$dir/metadata.json" <<EOF
{
    "uuid": "$extension",
    "name": "Unsafe mode",
    "description": "Lets the tests ask the Shell what it shows",
    "shell-version": ["$shell_version"]
}
EOF
    if [ "${shell_version:-0}" -lt 45 ]; then
        cat >"$dir/extension.js" <<'EOF'
function init() {
    return {
        enable() { global.context.unsafe_mode = true; },
        disable() { global.context.unsafe_mode = false; },
    };
}
EOF
    else
        cat >"$dir/extension.js" <<'EOF'
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

export default class UnsafeMode extends Extension {
    enable() { global.context.unsafe_mode = true; }
    disable() { global.context.unsafe_mode = false; }
}
EOF
    fi
    cat "$work/config/glib-2.0/settings/keyfile" - \
        >"$work/shell/config/glib-2.0/settings/keyfile" <<EOF

[org/gnome/shell]
enabled-extensions=['$extension']
welcome-dialog-last-shown-version='$shell_version.99'
EOF
    cat >"$work/system-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    dbus-daemon --config-file="$work/system-bus.conf" --nofork --nopidfile \
        >"$work/system-bus.log" 2>&1 &
    system_bus_pid=$!
    i=0
    until [ -S "$work/system-bus" ] || [ "$i" -ge 100 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    hide=""
    if [ -e /run/systemd/seats ] && command -v mount >/dev/null &&
        unshare --mount --propagation private true 2>/dev/null; then
        hide="mount -t tmpfs tmpfs /run/systemd &&"
    fi
    # shellcheck disable=SC2016 # the inner shell expands its arguments
    start_desktop env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system-bus" \
        XDG_CONFIG_HOME="$work/shell/config" \
        XDG_DATA_HOME="$work/shell/data" \
        ${hide:+unshare --mount --propagation private} \
        sh -c "$hide"' exec "$@"' gnome-shell \
        gnome-shell --headless --wayland --no-x11 \
        --virtual-monitor "${width}x$height" \
        --wayland-display="$WAYLAND_DISPLAY"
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
weston | mutter-wayland | gnome-shell)
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    export WAYLAND_DISPLAY=tallywick-wayland
    # The output keeps its 1280x1024 logical size at any scale.
    width=$((1280 * ${scale:-1}))
    height=$((1024 * ${scale:-1}))
    if [ "$desktop" = gnome-shell ]; then
        start_gnome_shell
    elif [ "$desktop" = weston ]; then
        # The pixman renderer draws what a screenshot shows (weston 12 and
        # later keep --use-pixman as an alias of --renderer=pixman); --debug
        # lets weston-screenshooter take one (in the command's directory).
        start_desktop weston --backend=headless-backend.so \
            --socket="$WAYLAND_DISPLAY" --width="$width" --height="$height" \
            --scale="${scale:-1}" --idle-time=0 --no-config --use-pixman \
            --debug
    else
        scale_monitor "$work/mutter"
        start_desktop env XDG_CONFIG_HOME="$work/mutter" \
            mutter --headless --wayland --no-x11 \
            --virtual-monitor "${width}x$height" \
            --wayland-display="$WAYLAND_DISPLAY"
    fi
    wait_for_desktop wayland_ready
    [ "$desktop" != gnome-shell ] || wait_for_desktop gnome_shell_ready
    export GDK_BACKEND=wayland
    unset DISPLAY
    ;;
esac

status=0
"$@" || status=$?
end_desktop
exit "$status"
