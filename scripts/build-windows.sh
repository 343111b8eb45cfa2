#!/bin/bash
# Cross-builds a self-contained 64-bit tallywick.exe and runs the Windows
# checks under Wine on a virtual display. Installs what is missing first.
#
# Usage: scripts/build-windows.sh [--no-tests]
#   --no-tests  builds the program alone and runs nothing (scripts/release.sh)
#
# wxWidgets for Windows is built once from Debian's own source package, as
# static libraries with only what Tallywick uses, into a cache outside the
# clone (${XDG_CACHE_HOME:-~/.cache}/tallywick/) that later runs reuse. The
# program is configured with the `windows` preset; TALLYWICK_WINDOWS_BUILD
# names another build folder than its build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

run_tests=1
case "${1-}" in
"") ;;
--no-tests) run_tests=0 ;;
*) echo "usage: $0 [--no-tests]" >&2; exit 2 ;;
esac

build=${TALLYWICK_WINDOWS_BUILD:-$root/build/windows}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

scripts/deps.sh windows

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tallywick
mkdir -p "$cache_root"

# apt-get source needs deb-src entries. Rather than add them to the machine's
# apt configuration, a private one beside the cache lists the deb-src twins
# of the machine's Debian entries, with its own lists and package caches;
# /etc/apt is only read.
apt_dir=$cache_root/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" \
    "$apt_dir/parts"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && !/deb-src/ && /URIs:[^\n]*debian/ {
             sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
        /etc/apt/sources.list.d/debian.sources
fi >"$apt_dir/parts/deb-src.sources"
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list
fi >"$apt_dir/parts/deb-src.list"
private_apt=(
    -o Dir::Etc::SourceList=/dev/null
    -o Dir::Etc::SourceParts="$apt_dir/parts"
    -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache="$apt_dir/cache"
)
newest_wx_source() {
    apt-cache "${private_apt[@]}" showsrc wxwidgets3.2 2>/dev/null |
        sed -n 's/^Version: //p' | sort -V | tail -n 1
}
# Refreshed on every run, by one build at a time; offline, the lists of an
# earlier run serve.
exec 8>"$apt_dir.lock"
flock 8
if ! apt-get "${private_apt[@]}" update -q >"$apt_dir/update.log" 2>&1 &&
    [ -z "$(newest_wx_source)" ]; then
    cat "$apt_dir/update.log" >&2
    echo "apt-get update of the private deb-src lists failed" >&2
    exit 1
fi
wx_version=$(newest_wx_source)
flock -u 8
[ -n "$wx_version" ] || { echo "no source for wxwidgets3.2" >&2; exit 1; }

# Only base and core are used, and of them only a frame, menus, a panel,
# labels, fields, a button, sizers and a message box. Debian's source has no
# bundled zlib, libpng, libjpeg, libtiff or expat, so those and everything
# that needs them are off; so is every library and feature not used here.
wx_options=(
    -DCMAKE_BUILD_TYPE=MinSizeRel
    -DwxBUILD_SHARED=OFF -DwxBUILD_MONOLITHIC=OFF -DwxBUILD_PRECOMP=ON
    -DwxBUILD_SAMPLES=OFF -DwxBUILD_TESTS=OFF -DwxBUILD_DEMOS=OFF
    -DwxBUILD_BENCHMARKS=OFF
    # no build date in wxGetLibraryVersionInfo, so any build gives one exe
    -DwxUSE_REPRODUCIBLE_BUILD=ON
    # third-party libraries
    -DwxUSE_REGEX=OFF -DwxUSE_ZLIB=OFF -DwxUSE_EXPAT=OFF -DwxUSE_LIBJPEG=OFF
    -DwxUSE_LIBPNG=OFF -DwxUSE_LIBTIFF=OFF -DwxUSE_NANOSVG=OFF
    -DwxUSE_LIBLZMA=OFF
    # what needs them
    -DwxUSE_SVG=OFF -DwxUSE_ARTPROVIDER_TANGO=OFF -DwxUSE_ZIPSTREAM=OFF
    -DwxUSE_TARSTREAM=OFF -DwxUSE_FS_ARCHIVE=OFF -DwxUSE_FS_ZIP=OFF
    -DwxUSE_XML=OFF -DwxUSE_XRC=OFF
    # other wx libraries
    -DwxUSE_HTML=OFF -DwxUSE_WXHTML_HELP=OFF -DwxUSE_AUI=OFF -DwxUSE_RIBBON=OFF
    -DwxUSE_PROPGRID=OFF -DwxUSE_RICHTEXT=OFF -DwxUSE_STC=OFF
    -DwxUSE_WEBVIEW=OFF -DwxUSE_MEDIACTRL=OFF -DwxUSE_OPENGL=OFF
    -DwxUSE_DEBUGREPORT=OFF -DwxUSE_SOCKETS=OFF
    # base features
    -DwxUSE_IPC=OFF -DwxUSE_URL=OFF -DwxUSE_PROTOCOL=OFF -DwxUSE_FS_INET=OFF
    -DwxUSE_WEBREQUEST=OFF -DwxUSE_SECRETSTORE=OFF -DwxUSE_FSWATCHER=OFF
    -DwxUSE_DIALUP_MANAGER=OFF
    # core features
    -DwxUSE_SOUND=OFF -DwxUSE_GRAPHICS_DIRECT2D=OFF -DwxUSE_ACCESSIBILITY=OFF
    -DwxUSE_ACTIVEX=OFF -DwxUSE_JOYSTICK=OFF -DwxUSE_HOTKEY=OFF
    -DwxUSE_MDI=OFF -DwxUSE_MDI_ARCHITECTURE=OFF
    -DwxUSE_DOC_VIEW_ARCHITECTURE=OFF -DwxUSE_PRINTING_ARCHITECTURE=OFF
    -DwxUSE_POSTSCRIPT=OFF -DwxUSE_AFM_FOR_POSTSCRIPT=OFF -DwxUSE_HELP=OFF
    -DwxUSE_MS_HTML_HELP=OFF -DwxUSE_TASKBARICON=OFF -DwxUSE_TASKBARBUTTON=OFF
    -DwxUSE_NOTIFICATION_MESSAGE=OFF -DwxUSE_RICHTOOLTIP=OFF
    # controls and dialogs
    -DwxUSE_GRID=OFF -DwxUSE_DATAVIEWCTRL=OFF -DwxUSE_CALENDARCTRL=OFF
    -DwxUSE_DATEPICKCTRL=OFF -DwxUSE_TIMEPICKCTRL=OFF -DwxUSE_TREELISTCTRL=OFF
    -DwxUSE_ANIMATIONCTRL=OFF -DwxUSE_COLLPANE=OFF -DwxUSE_SEARCHCTRL=OFF
    -DwxUSE_EDITABLELISTBOX=OFF -DwxUSE_REARRANGECTRL=OFF
    -DwxUSE_ADDREMOVECTRL=OFF -DwxUSE_ACTIVITYINDICATOR=OFF
    -DwxUSE_BANNERWINDOW=OFF -DwxUSE_COMMANDLINKBUTTON=OFF
    -DwxUSE_HYPERLINKCTRL=OFF -DwxUSE_INFOBAR=OFF -DwxUSE_FILECTRL=OFF
    -DwxUSE_FONTPICKERCTRL=OFF -DwxUSE_COLOURPICKERCTRL=OFF
    -DwxUSE_DIRPICKERCTRL=OFF -DwxUSE_FILEPICKERCTRL=OFF
    -DwxUSE_ODCOMBOBOX=OFF -DwxUSE_BITMAPCOMBOBOX=OFF -DwxUSE_COMBOCTRL=OFF
    -DwxUSE_SASH=OFF -DwxUSE_SPLITTER=OFF -DwxUSE_TIPWINDOW=OFF
    -DwxUSE_TOOLBOOK=OFF -DwxUSE_TREEBOOK=OFF -DwxUSE_LISTBOOK=OFF
    -DwxUSE_CHOICEBOOK=OFF -DwxUSE_WIZARDDLG=OFF -DwxUSE_STARTUP_TIPS=OFF
    -DwxUSE_SPLASH=OFF -DwxUSE_CREDENTIALDLG=OFF -DwxUSE_FINDREPLDLG=OFF
    -DwxUSE_PREFERENCES_EDITOR=OFF -DwxUSE_RICHMSGDLG=OFF
)
# How the entry is made beyond those options: change this line to start
# every cache afresh.
wx_recipe="sources prefix-mapped to their own folder, no install prefix"
options_hash=$(
    {
        printf '%s\n' "${wx_options[@]}" "$wx_recipe"
        cat "$toolchain"
        x86_64-w64-mingw32-g++-posix -dumpfullversion
    } | sha256sum | cut -c1-12
)
wx_prefix=$cache_root/wx-msw-$wx_version-$options_hash

# One builder at a time per cache entry; the stamp marks a finished install.
exec 9>"$wx_prefix.lock"
flock 9
if [ -f "$wx_prefix/.complete" ]; then
    echo "Reusing wxWidgets $wx_version for Windows from $wx_prefix"
else
    echo "Building wxWidgets $wx_version for Windows into $wx_prefix"
    echo "(log: $wx_prefix.log)"
    rm -rf "$wx_prefix" "$wx_prefix.work"
    mkdir -p "$wx_prefix.work"
    # Each step chained: errexit does not hold on the left of ||.
    (
        cd "$wx_prefix.work" &&
            apt-get "${private_apt[@]}" source -q "wxwidgets3.2=$wx_version" &&
            src=$(find . -maxdepth 1 -type d -name 'wxwidgets3.2-*') &&
            [ -d "$src" ] &&
            start=$(date +%s) &&
            # No path of this machine's may reach the program: wx's own
            # messages name wxwidgets3.2-<version>/src/... (__FILE__), and
            # with no prefix at configure time wx compiles in no install
            # prefix (wxGetInstallPrefix is empty, as for any Windows
            # program); the prefix is given when installing.
            map="-ffile-prefix-map=$PWD/=" &&
            cmake -S "$src" -B build -G Ninja \
                -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
                -DCMAKE_C_FLAGS="$map" -DCMAKE_CXX_FLAGS="$map" \
                -DCMAKE_INSTALL_PREFIX= "${wx_options[@]}" &&
            cmake --build build --parallel "$jobs" &&
            cmake --install build --prefix "$wx_prefix" &&
            echo "wxWidgets build took $(($(date +%s) - start)) s" \
                "on $jobs jobs"
    ) >"$wx_prefix.log" 2>&1 || {
        tail -n 40 "$wx_prefix.log" >&2
        echo "wxWidgets build failed; log: $wx_prefix.log" >&2
        exit 1
    }
    tail -n 1 "$wx_prefix.log"
    rm -rf "$wx_prefix.work"
    touch "$wx_prefix/.complete"
fi
flock -u 9

if [ "$run_tests" -eq 1 ]; then tests=ON; else tests=OFF; fi
cmake --preset windows -B "$build" \
    -DCMAKE_PREFIX_PATH="$wx_prefix" \
    -DwxWidgets_DIR="$wx_prefix/lib/cmake/wxWidgets" \
    -DTALLYWICK_BUILD_TESTS="$tests"
cmake --build "$build" --parallel "$jobs"
echo "Built $build/src/app/tallywick.exe"

[ "$run_tests" -eq 1 ] || exit 0

# A private Wine prefix: the first start creates it, bounded in time.
export WINEPREFIX=$build/wineprefix
set -a
# shellcheck source=/dev/null # plain assignments
. "$root/cmake/wine.env"
set +a
# shellcheck disable=SC2016 # the inner script expands its own arguments
exec scripts/on-display.sh bash -c '
        set -eu
        status=0
        timeout 300 wine wineboot --init || status=$?
        if [ "$status" -eq 0 ]; then
            ctest --test-dir "$1" --output-on-failure --timeout 300 \
                || status=$?
        else
            echo "wineboot failed ($status)" >&2
        fi
        timeout 30 wineserver -k 2>/dev/null || true
        exit "$status"
    ' windows-checks "$build"
