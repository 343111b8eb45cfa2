#!/bin/bash
# CI: makes the release in dist/ with scripts/release.sh (the release that
# .ci/package.sh and .ci/windows.sh then test, with its builds in build/),
# and has reprotest make it once more from a clean clone of the commit,
# under other conditions, and compare every file of dist/ with this one.
#
# The second build varies all that reprotest varies but the user: the time
# (faketime), the build path, the locale, the umask, the file order
# (disorderfs), the CPUs (not on a machine of two, where both builds use
# both), the time zone, HOME, the host and domain names,
# the kernel name, address-space randomisation, PATH and the environment.
# Building as another user needs a second account with sudo rules, which a
# CI machine does not have, and that user could not read the wxWidgets
# cache in root's home.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

fail() { echo "reprotest.sh: $*" >&2; exit 1; }
# The clone may belong to another user than the one running CI.
git() { command git -c safe.directory="$root" "$@"; }

scripts/deps.sh reprotest

echo "== The release in $root"
start=$SECONDS
# Without address-space randomisation, as reprotest's own first build would
# run; its second build has it.
setarch "$(uname -m)" -R scripts/release.sh
echo "release: $((SECONDS - start)) s"

echo "== Its checksums"
(cd dist && sha256sum --strict -c SHA256SUMS)
artifacts=$(cd dist && for f in *; do
    [ "$f" = SHA256SUMS ] || echo "$f"
done | sort)
[ "$(awk '{ print $2 }' dist/SHA256SUMS | sort)" = "$artifacts" ] ||
    fail "SHA256SUMS does not cover exactly the artifacts"
[ "$(echo "$artifacts" | wc -l)" -eq 4 ] || fail "expected four artifacts"

echo "== reprotest: the release again, from a clean clone, varied"
start=$SECONDS
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# reprotest looks for the first build's artifacts under source-root/, where
# it puts those of its own builds.
mkdir -p "$work/control/source-root"
cp -a dist "$work/control/source-root/"
git clone -q --no-checkout "$root" "$work/source"
git -C "$work/source" checkout -q "$(git rev-parse HEAD)"
# HOME varies; wxWidgets for Windows stays in the cache the first run used.
export XDG_CACHE_HOME=${XDG_CACHE_HOME:-$HOME/.cache}
env -u TALLYWICK_WINDOWS_BUILD reprotest \
    --verbosity 1 --vary=-user_group \
    --control-build "$work/control" --source-root "$work/source" \
    scripts/release.sh 'dist/*' -- null
echo "reprotest.sh: the release is reproducible; reprotest took" \
    "$((SECONDS - start)) s"
