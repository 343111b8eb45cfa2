#!/bin/bash
# CI: the committed icon images must be exactly what res/make-icons.sh makes
# from res/tallywick.svg, and the ICO must hold the images res/icon-sizes
# lists for it.
set -euo pipefail
cd "$(dirname "$0")/.."

timeout 900 scripts/deps.sh icons

timeout 120 res/make-icons.sh

# Only the derivatives: other files in res/ are not made here.
derived=(res/icons res/tallywick.ico res/tallywick_icon_pixels.h)
changed=$(git -c safe.directory="$PWD" status --porcelain -- "${derived[@]}")
if [ -n "$changed" ]; then
    echo "icons.sh: the committed icon images differ from what" \
        "res/make-icons.sh makes; run it and commit the result:" >&2
    echo "$changed" >&2
    git -c safe.directory="$PWD" --no-pager diff --stat -- "${derived[@]}" >&2
    exit 1
fi

# Each size at 4, 8 and 32 bits per pixel, and nothing else.
listed=$(icotool -l res/tallywick.ico |
    sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2@\3/p' |
    LC_ALL=C sort | tr '\n' ' ')
read -ra ico_sizes < <(sed -n 's/^ico //p' res/icon-sizes)
[ "${#ico_sizes[@]}" -gt 0 ] || { echo "icons.sh: no ico sizes" >&2; exit 1; }
expected=$(for size in "${ico_sizes[@]}"; do
    for depth in 4 8 32; do echo "${size}x${size}@$depth"; done
done | LC_ALL=C sort | tr '\n' ' ')
if [ "$listed" != "$expected" ]; then
    echo "icons.sh: res/tallywick.ico holds '$listed'," \
        "expected '$expected'" >&2
    icotool -l res/tallywick.ico >&2
    exit 1
fi
echo "icons.sh: icon images up to date; ICO holds $listed"
