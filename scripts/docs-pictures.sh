#!/usr/bin/env bash
# Regenerates the README's pictures in docs/ from the demo's shots: runs the demo (which
# installs what is missing and builds `gridmere`), then crops each picture to the part
# that matters with ImageMagick. Shots are drawn at 2 pixels per point, so the regions
# below are in points of the laptop display (1440x900) and doubled for the crop.
set -euo pipefail
cd "$(dirname "$0")/.."

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
scripts/demo.sh "$shots" >/dev/null

# crop SHOT OUT X Y W H: the region X,Y,W,H (points) of SHOT, written to docs/OUT.
crop() {
    local shot=$1 out=$2 x=$3 y=$4 w=$5 h=$6
    convert "$shots/$shot" -crop "$((w * 2))x$((h * 2))+$((x * 2))+$((y * 2))" +repage \
        -strip "docs/$out"
    echo "docs/$out"
}

mkdir -p docs
# The popover below the notes' green button (the button at 468,227).
crop 03-popover.png popover.png 190 190 610 230
# Snap Assist over the right half of the laptop, beside the snapped notes.
crop 04-snap-assist.png snap-assist.png 620 330 820 260
# The menu under Gridmere's status item, top right.
crop 08-menu.png menu.png 960 0 480 230
# Recall: the laptop alone after the unplug, and both displays once it is plugged back.
convert \( "$shots/09-unplugged.png" -resize x540 \) -size 24x540 xc:white \
    \( "$shots/10-replugged.png" -resize x540 \) +append -strip docs/recall.png
echo "docs/recall.png"
