#!/bin/bash
# CI: makes the release twice, in this clone and in a second clone of the
# same commit in another folder under another umask, and requires the same
# bytes in every file of dist/; then checks SHA256SUMS. The second run is
# CI's one second build of the package and Windows configurations, for this
# comparison only. .ci/package.sh and .ci/windows.sh test what the first run
# left in dist/ and build/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

fail() { echo "release.sh: $*" >&2; exit 1; }
# The clone may belong to another user than the one running CI.
git() { command git -c safe.directory="$root" "$@"; }

echo "== Release in $root"
# A group-writable umask must reach no artifact.
umask 002
start=$SECONDS
scripts/release.sh
echo "first release run: $((SECONDS - start)) s"

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
git clone -q --no-checkout "$root" "$copy/tallywick"
git -C "$copy/tallywick" checkout -q "$(git rev-parse HEAD)"
echo "== Release in $copy/tallywick"
start=$SECONDS
(cd "$copy/tallywick" && umask 022 && scripts/release.sh >/dev/null)
echo "second release run: $((SECONDS - start)) s"

echo "== The same bytes from both"
[ "$(ls dist)" = "$(ls "$copy/tallywick/dist")" ] ||
    fail "the two runs made different files"
same_in_both() {
    if ! cmp "$1" "$copy/tallywick/$1"; then
        if command -v diffoscope >/dev/null; then
            diffoscope "$1" "$copy/tallywick/$1" || true
        fi
        fail "${1#dist/} differs between the two runs"
    fi
    echo "identical: ${1#dist/} ($(stat -c %s "$1") bytes)"
}
# The artifacts first, so that a difference names the file that differs;
# the checksums over them last.
for file in dist/*; do
    [ "$file" = dist/SHA256SUMS ] || same_in_both "$file"
done
same_in_both dist/SHA256SUMS

echo "== Checksums"
(cd dist && sha256sum --strict -c SHA256SUMS)
artifacts=$(cd dist && for f in *; do
    [ "$f" = SHA256SUMS ] || echo "$f"
done | sort)
[ "$(awk '{ print $2 }' dist/SHA256SUMS | sort)" = "$artifacts" ] ||
    fail "SHA256SUMS does not cover exactly the artifacts"
[ "$(echo "$artifacts" | wc -l)" -eq 4 ] || fail "expected four artifacts"
echo "release.sh: both runs gave the same bytes; the checksums hold"
