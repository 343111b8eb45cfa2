#!/bin/bash
# CI: the committed icon images (and the installer wizard's bitmaps) must be
# exactly what res/make-icons.sh makes from res/tallywick.svg, and the ICO
# must hold the images res/icon-sizes lists for it, the large ones from
# 256 px on as PNG.
set -euo pipefail
cd "$(dirname "$0")/.."

timeout 900 scripts/deps.sh icons

timeout 120 res/make-icons.sh

# Only the derivatives: other files in res/ are not made here.
derived=(res/icons res/tallywick.ico res/tallywick_icon_pixels.h res/installer)
changed=$(git -c safe.directory="$PWD" status --porcelain -- "${derived[@]}")
if [ -n "$changed" ]; then
    echo "icons.sh: the committed icon images differ from what" \
        "res/make-icons.sh makes; run it and commit the result:" >&2
    echo "$changed" >&2
    git -c safe.directory="$PWD" --no-pager diff --stat -- "${derived[@]}" >&2
    exit 1
fi

# Each ico size at 4, 8 and 32 bits per pixel, each ico-large size at 32,
# and nothing else.
listed=$(icotool -l res/tallywick.ico |
    sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2@\3/p' |
    LC_ALL=C sort | tr '\n' ' ')
read -ra ico_sizes < <(sed -n 's/^ico //p' res/icon-sizes)
read -ra ico_large_sizes < <(sed -n 's/^ico-large //p' res/icon-sizes)
[ "${#ico_sizes[@]}" -gt 0 ] || { echo "icons.sh: no ico sizes" >&2; exit 1; }
expected=$({
    for size in "${ico_sizes[@]}"; do
        for depth in 4 8 32; do echo "${size}x${size}@$depth"; done
    done
    for size in "${ico_large_sizes[@]}"; do echo "${size}x${size}@32"; done
} | LC_ALL=C sort | tr '\n' ' ')
if [ "$listed" != "$expected" ]; then
    echo "icons.sh: res/tallywick.ico holds '$listed'," \
        "expected '$expected'" >&2
    icotool -l res/tallywick.ico >&2
    exit 1
fi

# The ICO's directory: 16 bytes an image from offset 6, with its width (0
# for 256) at 0 and its data's offset at 12. Data that starts with PNG's
# signature is a PNG.
count=$(od -An -tu2 -j4 -N2 res/tallywick.ico | tr -d ' ')
pngs=""
for ((i = 0; i < count; i++)); do
    width=$(od -An -tu1 -j $((6 + 16 * i)) -N1 res/tallywick.ico | tr -d ' ')
    offset=$(od -An -tu4 -j $((6 + 16 * i + 12)) -N4 res/tallywick.ico | tr -d ' ')
    if [ "$(od -An -tx1 -j "$offset" -N4 res/tallywick.ico | tr -d ' ')" = 89504e47 ]; then
        pngs+="${width/#0/256} "
    fi
done
expected_pngs=$(for size in "${ico_large_sizes[@]}"; do
    [ "$size" -lt 256 ] || echo "$size"
done | tr '\n' ' ')
if [ "$pngs" != "$expected_pngs" ]; then
    echo "icons.sh: the ICO's PNG images are '$pngs', expected" \
        "'$expected_pngs'" >&2
    exit 1
fi
echo "icons.sh: icon images up to date; ICO holds $listed(PNG: $pngs)"
