#!/bin/bash
# CI: checks the Debian package of the release, after .ci/reprotest.sh
# (which built it in build/deb and had reprotest reproduce it): lintian on
# the build's .changes, the build log's flags, the files the .deb holds with
# Debian's validators; then installs it with apt, checks what a menu sees,
# runs the package's own test (debian/tests: the installed program started,
# driven and closed on a virtual display) and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

fail() { echo "package.sh: $*" >&2; exit 1; }

scripts/deps.sh build test package

# A group-writable umask must not reach the package's files.
umask 002
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build=build/deb
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
deb=dist/tallywick_${version}_$arch.deb
[ -f "$deb" ] || fail "no $deb: run .ci/reprotest.sh first"
cmp "$deb" "$build/$(basename "$deb")" ||
    fail "$deb is not the package built in $build"

echo "== lintian and the build's flags"
lintian --fail-on error,warning --display-info \
    "$build/tallywick_${version}_$arch.changes"
# Every compile and link line of the build log carries dpkg-buildflags'
# hardening flags (fortify, stack protector, relro, bindnow); the binary
# shows fortify only where a call needs a run-time check.
blhc --bindnow "$build/tallywick_${version}_$arch.build"

echo "== The files in the .deb"
stage=$work/stage
dpkg-deb -x "$deb" "$stage"
usr=$stage/usr
# Owner root, directories 0755, data files 0644, the program 0755.
odd=$(dpkg-deb -c "$deb" | awk '$2 != "root/root" ||
    ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
    ($1 ~ /^-/ && $NF !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--") ||
    ($NF ~ /^\.\/usr\/bin\/./ && $1 != "-rwxr-xr-x")')
[ -z "$odd" ] || fail "wrong owner or mode: $odd"
id=com.pellucan.Tallywick
read -ra icon_sizes < <(sed -n 's/^png //p' res/icon-sizes)
[ "${#icon_sizes[@]}" -gt 0 ] || fail "res/icon-sizes lists no png sizes"
# The program and its data, nothing more (no tests, no static libraries).
{
    echo ./usr/bin/tallywick
    echo "./usr/share/applications/$id.desktop"
    echo ./usr/share/doc/tallywick/changelog.gz
    echo ./usr/share/doc/tallywick/copyright
    for size in "${icon_sizes[@]}"; do
        echo "./usr/share/icons/hicolor/${size}x$size/apps/$id.png"
    done
    echo "./usr/share/icons/hicolor/scalable/apps/$id.svg"
    echo ./usr/share/man/man1/tallywick.1.gz
    echo "./usr/share/metainfo/$id.metainfo.xml"
} | sort >"$work/expected.txt"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$work/deb.txt"
diff -u "$work/expected.txt" "$work/deb.txt" || fail "unexpected files in $deb"
desktop=$usr/share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || true
[ -z "$out" ] || fail "desktop-file-validate: $out"
# No field codes: the program takes no arguments.
grep -qx 'Exec=tallywick' "$desktop" || fail "Exec must be plain tallywick"
appstreamcli validate --no-net --pedantic \
    "$usr/share/metainfo/$id.metainfo.xml"
# The tree check also finds the desktop entry the metadata launches.
appstreamcli validate-tree --no-net --pedantic "$stage"
man=$usr/share/man/man1/tallywick.1.gz
out=$(zcat "$man" | groff -man -ww -z 2>&1) || fail "groff: $out"
[ -z "$out" ] || fail "groff: $out"
lexgrog "$man" | grep -q ': "tallywick - ' || fail "lexgrog cannot parse NAME"
for f in "$man" "$usr/share/doc/tallywick/changelog.gz"; do
    file "$f" | grep -q 'max compression' || fail "$f not gzip -9"
    ! file "$f" | grep -q 'last modified' || fail "$f keeps a time stamp"
done
for size in "${icon_sizes[@]}"; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    file "$png" | grep -q "PNG image data, $size x $size," ||
        fail "$png is not a ${size}x${size} PNG"
done
[ -s "$usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no SVG icon"

echo "== One version everywhere ($version)"
zcat "$man" | grep -q "^\.TH TALLYWICK 1 .*\"Tallywick $version\"" ||
    fail "manual page lacks $version"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" ||
    fail "metainfo release lacks $version"
zcat "$usr/share/doc/tallywick/changelog.gz" |
    head -n 1 | grep -q "^tallywick ($version) " || fail "changelog lacks $version"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"

echo "== The .deb's fields and program"
[ "$(dpkg-deb -f "$deb" Package)" = tallywick ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "package section"
dpkg-deb -f "$deb" Depends | grep -q 'libwxgtk3.2' ||
    fail "Depends not from shlibdeps: $(dpkg-deb -f "$deb" Depends)"
bin=$usr/bin/tallywick
file "$bin" | grep -q ', stripped' || fail "binary not stripped"
hardening-check --nofortify --nocfprotection "$bin"

echo "== Install with apt"
DEBIAN_FRONTEND=noninteractive apt-get install -y "$root/$deb"
trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y tallywick >/dev/null
      rm -rf "$work"' EXIT
[ "$(command -v tallywick)" = /usr/bin/tallywick ] || fail "not on the PATH"
man -w tallywick >/dev/null || fail "man cannot find tallywick(1)"
# What a menu sees: the entry under Utility and Calculator, and its icon
# found in the installed theme at every size.
/usr/bin/python3 - "$id" "${icon_sizes[@]}" <<'PY'
import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gio, Gtk

app_id = sys.argv[1]
sizes = [int(size) for size in sys.argv[2:]]
app = Gio.DesktopAppInfo.new(app_id + ".desktop")
assert app is not None, "no desktop entry " + app_id
assert app.should_show(), "the entry is hidden from menus"
assert app.get_categories() == "Utility;Calculator;", app.get_categories()
assert app.get_executable() == "tallywick", app.get_executable()
icon = app.get_icon().to_string()
assert icon == app_id, icon
theme = Gtk.IconTheme.new()
theme.set_custom_theme("hicolor")
for size in sizes:
    info = theme.lookup_icon(icon, size, 0)
    assert info is not None and info.get_base_size() == size, (size, info)
print("menu entry and icons found")
PY

echo "== The package's own test"
# It installs the package again, with what debian/tests/control names.
(cd "$build/tallywick-$version" && autopkgtest ./ "$root/$deb" -- null) ||
    fail "autopkgtest failed"

echo "== Remove the package"
DEBIAN_FRONTEND=noninteractive apt-get remove -y tallywick
trap 'rm -rf "$work"' EXIT
! dpkg-query -W -f='${Status}\n' tallywick 2>/dev/null | grep -q '^install ok' ||
    fail "tallywick still installed"
echo "package.sh: all package checks passed"
