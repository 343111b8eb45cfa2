#!/bin/bash
# Makes the Debian source package and the .deb from debian/ the Debian way
# (dpkg-buildpackage), after installing the build dependencies that are
# missing. Builds a copy of the tree in build/deb/tallywick-<version>, so
# that the checkout stays clean; the .dsc with its .tar.xz, the .deb, the
# .changes over them and the build log (tallywick_<version>_<arch>.build)
# end up in build/deb.
#
# Usage: scripts/build-deb.sh
#
# The copy holds the tracked files as they are in the working tree (new
# files once added to git). SOURCE_DATE_EPOCH defaults to the date of the
# newest debian/changelog entry; two builds of one tree in different folders
# give the same .deb.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

fail() { echo "build-deb.sh: $*" >&2; exit 1; }
# The clone may belong to another user than the one running this.
git() { command git -c safe.directory="$root" "$@"; }

[ "$#" -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
start=$SECONDS
scripts/deps.sh deb build

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
out=$root/build/deb
src=$out/tallywick-$version
rm -rf "$out"
mkdir -p "$src"
if git rev-parse --verify -q HEAD >/dev/null; then
    # A commit of the working tree's tracked files that touches nothing.
    tree=$(git stash create)
    git archive "${tree:-HEAD}" | tar -x -C "$src"
else
    tar -c --exclude=./build --exclude=./dist . | tar -x -C "$src"
fi

cd "$src"
log=$out/tallywick_${version}_$arch.build
dpkg-buildpackage -us -uc -J"$(nproc)" >"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    fail "dpkg-buildpackage failed; the whole log is $log"
}
deb=$out/tallywick_${version}_$arch.deb
[ -f "$deb" ] || fail "dpkg-buildpackage made no $deb"
echo "build-deb.sh: $deb ($(stat -c %s "$deb") bytes, $((SECONDS - start)) s)"
