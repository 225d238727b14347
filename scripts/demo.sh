#!/usr/bin/env bash
# Installs what is missing, builds the `gridmere` executable and runs the built-in demo.
# The shots (PNG) and dumps (JSON) go to out/demo, or to the folder given as $1.
#
# The folder is emptied first only when an earlier demo wrote it (it holds the marker file
# below); any other folder that holds something is refused, so a mistyped argument such as
# `.` or `~` never costs anyone their files.
set -euo pipefail
marker=.gridmere-demo-output

repo=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$repo/out/demo}
if [ -e "$out" ] && [ ! -d "$out" ]; then
  echo "demo.sh: $out is not a folder; give a new or empty folder, or an earlier demo's" >&2
  exit 2
fi
if [ -d "$out" ] && [ ! -f "$out/$marker" ] && [ -n "$(ls -A "$out")" ]; then
  echo "demo.sh: $out holds files the demo did not write; give a new or empty folder," \
    "or an earlier demo's (left as it is)" >&2
  exit 2
fi
out=$(mkdir -p "$out" && cd "$out" && pwd)

cd "$repo"
scripts/setup.sh

cmake -S . -B build/release -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DGRIDMERE_BENCH=OFF \
  -DGRIDMERE_WERROR=OFF >/dev/null
cmake --build build/release --target gridmere -j"$(nproc)"

# Only an earlier demo's output reaches this line with anything in it.
find "$out" -mindepth 1 -delete
touch "$out/$marker"
build/release/src/cli/gridmere demo --out "$out"
echo "Open the PNG shots in $out to see the desktop at each stage."
