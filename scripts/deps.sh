#!/bin/sh
# Installs the Debian packages a task needs, only those that are missing.
# Usage: scripts/deps.sh GROUP...
#   (groups: build, test, fuzz, windows, icons, bench, package, release)
set -eu

packages=""
for group in "$@"; do
    case "$group" in
    build) packages="$packages cmake g++ make libwxgtk3.2-dev" ;;
    test) packages="$packages googletest libgtest-dev xvfb xauth dbus
                   at-spi2-core python3-gi gir1.2-atspi-2.0
                   pkg-config libgtk-3-dev libx11-dev libxtst-dev" ;;
    fuzz) packages="$packages clang libclang-rt-14-dev" ;;
    windows) packages="$packages cmake ninja-build dpkg-dev googletest
                      g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth dbus
                      xdotool xclip unzip procps" ;;
    icons) packages="$packages librsvg2-bin icoutils imagemagick" ;;
    bench) packages="$packages libbenchmark-dev libx11-dev libxdamage-dev" ;;
    package) packages="$packages dpkg-dev file lintian desktop-file-utils
                      appstream groff-base man-db devscripts xdotool x11-utils
                      python3-gi gir1.2-gtk-3.0" ;;
    release) packages="$packages git dpkg-dev file nsis zip wx3.2-headers" ;;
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
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
