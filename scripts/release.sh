#!/bin/bash
# Makes a release in dist/: the Debian package, the 64-bit Windows installer,
# the portable Windows zip, the source archive, and SHA256SUMS over them, all
# named after the version of the newest debian/changelog entry. Installs
# what is missing first.
#
# Usage: scripts/release.sh
#
# Run it in a clean checkout of the commit to release: the builds use the
# working tree and the source archive the commit, so the two must agree.
# SOURCE_DATE_EPOCH defaults to the commit's time; every file in dist/ then
# depends only on the commit and the Debian packages used, so two runs from
# different folders give the same bytes. The builds are build/deb
# (scripts/build-deb.sh) and build/windows (scripts/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

fail() { echo "release.sh: $*" >&2; exit 1; }
# The clone may belong to another user than the one running this.
git() { command git -c safe.directory="$root" "$@"; }

[ "$#" -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
start=$SECONDS
scripts/deps.sh build release

git rev-parse --verify -q HEAD >/dev/null || fail "not a git checkout"
git diff --quiet HEAD -- ||
    fail "the working tree has changes that the source archive would not hold"
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH

echo "== The Debian package"
scripts/build-deb.sh
version=$(dpkg-parsechangelog -S Version)
deb=tallywick_${version}_$(dpkg --print-architecture).deb
package_build=build/deb
[ -f "$package_build/$deb" ] || fail "scripts/build-deb.sh made no $deb"

echo "== The Windows program"
scripts/build-windows.sh --no-tests
windows_build=${TALLYWICK_WINDOWS_BUILD:-$root/build/windows}
exe=$windows_build/src/app/tallywick.exe
grep -qx "!define TALLYWICK_VERSION \"$version\"" "$windows_build/release.nsh" ||
    fail "the Windows build is not version $version"

rm -rf dist
mkdir dist
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What both Windows artifacts hold, stamped with the release's time and
# given fixed permissions. The texts get Windows line ends.
name=Tallywick-$version-win64
stage=$work/$name
mkdir "$stage"
cp "$exe" "$stage/tallywick.exe"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
scripts/third-party-notices.sh "$windows_build/src/app/tallywick.map" \
    "$version" | sed 's/$/\r/' >"$stage/THIRD-PARTY-NOTICES.txt"
chmod 0755 "$stage" "$stage/tallywick.exe"
chmod 0644 "$stage/LICENSE.txt" "$stage/THIRD-PARTY-NOTICES.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/* "$stage"

echo "== The portable zip"
# Listed in a fixed order; -X leaves out the owner and the extra time
# fields, and TZ fixes the DOS times that zip writes in local time.
(
    cd "$work"
    TZ=UTC zip -X -9 -q "$root/dist/$name.zip" "$name/" "$name/tallywick.exe" \
        "$name/LICENSE.txt" "$name/THIRD-PARTY-NOTICES.txt"
)

echo "== The installer"
# The installer stores each file's time and takes the rest from its inputs
# alone, so the stamped copies give the same bytes on every run.
makensis -V2 -WX -INPUTCHARSET UTF8 -XTarget\ amd64-unicode \
    "-DRELEASE_NSH=$windows_build/release.nsh" "-DSTAGE=$stage" \
    "-DICON=$root/res/tallywick.ico" "-DIMAGES=$root/res/installer" \
    "-DOUTFILE=$root/dist/$name-setup.exe" data/windows/tallywick.nsi

echo "== The source archive"
# git archive stamps every file with the commit's time.
git -c tar.umask=0022 archive --format=tar --prefix="tallywick-$version/" HEAD |
    gzip -9n >"dist/tallywick-$version.tar.gz"

cp "$package_build/$deb" dist/
artifacts=("$deb" "$name-setup.exe" "$name.zip" "tallywick-$version.tar.gz")
(
    cd dist
    chmod 0644 "${artifacts[@]}"
    sha256sum -- "${artifacts[@]}" >SHA256SUMS
    chmod 0644 SHA256SUMS
)

echo "== dist/ ($((SECONDS - start)) s)"
ls -l dist
