#!/bin/sh
# Installs the Debian packages a task needs, only those that are missing.
# Usage: scripts/deps.sh GROUP...
#   (groups: lint, build, test, chroot, desktops, clang, windows, icons, deb,
#    package, release, screenshot, reprotest)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

packages=""
build_deps=""
for group in "$@"; do
    case "$group" in
    lint) packages="$packages clang-format shellcheck" ;;
    # The Build-Depends of debian/control, the one list of what the build
    # needs; apt-get build-dep reads it there.
    build) build_deps=yes ;;
    # The tests, and the benchmarks that the test build runs once each;
    # the installed icons are loaded through GTK's icon theme and
    # gdk-pixbuf's SVG loader from Python.
    test) packages="$packages googletest libgtest-dev xvfb xauth dbus
                   at-spi2-core libatspi2.0-dev pkg-config libgtk-3-dev
                   libx11-dev libxtst-dev
                   libbenchmark-dev libxdamage-dev xclip
                   python3-gi gir1.2-gtk-3.0 librsvg2-common
                   shared-mime-info hicolor-icon-theme" ;;
    # clang with its sanitizer and libFuzzer runtimes.
    clang) packages="$packages clang libclang-rt-dev" ;;
    # CI's fresh chroots of other Debian releases (.ci/chroot.sh), each
    # with a network of its own.
    chroot) packages="$packages mmdebstrap gpg slirp4netns" ;;
    # The desktops the window tests also run under, and what on-display.sh
    # needs to drive them; the Wayland key tests talk D-Bus and AT-SPI. GTK
    # on Wayland reads its font from GNOME's GSettings schemas, and the
    # Wayland rows use GNOME's font.
    desktops) packages="$packages openbox xfwm4 mutter kwin-x11 weston
                       gnome-shell x11-xkb-utils x11-utils python3-gi
                       gir1.2-atspi-2.0 gsettings-desktop-schemas
                       fonts-cantarell" ;;
    windows) packages="$packages cmake ninja-build dpkg-dev googletest
                      g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth dbus
                      xdotool xclip unzip procps" ;;
    icons) packages="$packages librsvg2-bin icoutils imagemagick" ;;
    # What makes the Debian package, beside its build dependencies (the
    # build group).
    deb) packages="$packages dpkg-dev git" ;;
    # What checks it: validators, lintian, the build log's flags, what a
    # menu sees, and autopkgtest, which installs what debian/tests names.
    package) packages="$packages dpkg-dev file lintian desktop-file-utils
                      appstream groff-base man-db devscripts blhc autopkgtest
                      python3-gi gir1.2-gtk-3.0" ;;
    release) packages="$packages git dpkg-dev file nsis zip wx3.2-headers" ;;
    # scripts/make-screenshot.sh: mutter with GNOME's font, and on Wayland
    # its screen cast read over PipeWire; on X11 the window taken from Xvfb.
    screenshot) packages="$packages xvfb xauth dbus mutter fonts-cantarell
                         gsettings-desktop-schemas imagemagick python3-gi
                         pipewire wireplumber gstreamer1.0-pipewire
                         gstreamer1.0-plugins-base gstreamer1.0-plugins-good
                         gir1.2-gstreamer-1.0 xdotool x11-utils" ;;
    # reprotest with what its variations use: faketime, disorderfs (FUSE),
    # every locale, and diffoscope to show a difference.
    reprotest) packages="$packages reprotest faketime disorderfs fuse3
                        locales-all diffoscope-minimal" ;;
    *) echo "deps.sh: unknown group '$group'" >&2; exit 2 ;;
    esac
done

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null |
        grep -q '^install ok installed$'; then
        missing="$missing $p"
    fi
done
# What build-dep would install, simulated (no root needed); with no package
# lists yet it fails, and the lists come first.
missing_build_deps=""
if [ -n "$build_deps" ]; then
    if ! plan=$(apt-get -s build-dep "$root" 2>/dev/null) ||
        printf '%s\n' "$plan" | grep -q '^Inst '; then
        missing_build_deps=yes
    fi
fi
[ -z "$missing" ] && [ -z "$missing_build_deps" ] && exit 0

what=$missing
[ -z "$missing_build_deps" ] || what="$what debian/control's Build-Depends"
echo "Installing:$what"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
if [ -n "$missing" ]; then
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 \
        install -y --no-install-recommends $missing
fi
if [ -n "$missing_build_deps" ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 \
        build-dep -y --no-install-recommends "$root"
fi
