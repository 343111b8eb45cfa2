#!/bin/bash
# CI: checks the Debian package of the release, after .ci/release.sh (which
# built it in build/package and proved it reproducible): the installed tree
# and the .deb with Debian's validators and the build's flags, then installs
# it with apt, starts the installed program on a virtual display, closes it
# and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

fail() { echo "package.sh: $*" >&2; exit 1; }

scripts/deps.sh build test package

# A group-writable umask must not leak into the installed directories.
umask 002
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build=build/package
[ -f "$build/CMakeCache.txt" ] ||
    fail "no $build: run .ci/release.sh (scripts/release.sh) first"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=dist/tallywick_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb: run .ci/release.sh first"
cmp "$deb" "$build/$(basename "$deb")" ||
    fail "$deb is not the package built in $build"

echo "== Installed tree"
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --strip >/dev/null
usr=$stage/usr
[ -z "$(find "$stage" -type d ! -perm 0755)" ] ||
    fail "directories not 0755: $(find "$stage" -type d ! -perm 0755)"
[ -z "$(find "$stage" -type f ! -perm 0644 ! -path '*/bin/*')" ] ||
    fail "data files not 0644"
id=com.pellucan.Tallywick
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
read -ra icon_sizes < <(sed -n 's/^png //p' res/icon-sizes)
[ "${#icon_sizes[@]}" -gt 0 ] || fail "res/icon-sizes lists no png sizes"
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

echo "== The .deb"
lintian --fail-on error,warning --display-info "$deb"
[ "$(dpkg-deb -f "$deb" Package)" = tallywick ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "package section"
dpkg-deb -f "$deb" Depends | grep -q 'libwxgtk3.2' ||
    fail "Depends not from shlibdeps: $(dpkg-deb -f "$deb" Depends)"
# The package holds the same files as the installed tree, nothing more
# (no tests, no static libraries).
(cd "$stage" && find . -type f | sort) >"$work/tree.txt"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$work/deb.txt"
diff -u "$work/tree.txt" "$work/deb.txt" || fail "package and install differ"
dpkg-deb -x "$deb" "$work/deb"
bin=$work/deb/usr/bin/tallywick
file "$bin" | grep -q ', stripped' || fail "binary not stripped"
# Fortify shows in the binary only where a call needs a run-time check, and
# this program has none; the flag itself is checked below.
hardening-check --nofortify --nocfprotection "$bin"
# Every generator writes compile_commands.json (the package preset asks for
# it); a check that examines no unit fails.
/usr/bin/python3 - "$build/compile_commands.json" <<'PY' || fail "fortify"
import json
import shlex
import sys

with open(sys.argv[1]) as f:
    units = json.load(f)
if not units:
    sys.exit("compile_commands.json names no unit")
bare = [u["file"] for u in units
        if "-D_FORTIFY_SOURCE=2" not in (u.get("arguments")
                                         or shlex.split(u["command"]))]
if bare:
    sys.exit("built without -D_FORTIFY_SOURCE=2: " + " ".join(bare))
print("all %d units built with -D_FORTIFY_SOURCE=2" % len(units))
PY

echo "== Install with apt and start the installed program"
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
wmclass=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/$id.desktop)
cat >"$work/start.sh" <<'EOF'
#!/bin/bash
# Starts the installed program (with an argument it must ignore), waits for
# its window, checks its class, closes it with Alt+X and returns its status.
set -euo pipefail
/usr/bin/tallywick --ignored-argument &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tallywick$' | head -n 1) || {
    kill "$pid"; echo "no window appeared" >&2; exit 1; }
xprop -id "$wid" WM_CLASS
class=$(xprop -id "$wid" WM_CLASS | sed 's/.*, "\(.*\)"$/\1/')
[ "$class" = "$1" ] || {
    kill "$pid"; echo "WM_CLASS class '$class', desktop entry '$1'" >&2
    exit 1; }
xdotool windowfocus --sync "$wid" key --clearmodifiers alt+x
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"; echo "the window did not close" >&2; exit 1
fi
wait "$pid"
EOF
timeout 60 scripts/on-display.sh bash "$work/start.sh" "$wmclass" ||
    fail "the installed program did not start and close cleanly"

echo "== Remove the package"
DEBIAN_FRONTEND=noninteractive apt-get remove -y tallywick
trap 'rm -rf "$work"' EXIT
! dpkg-query -W -f='${Status}\n' tallywick 2>/dev/null | grep -q '^install ok' ||
    fail "tallywick still installed"
echo "package.sh: all package checks passed"
