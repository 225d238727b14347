#!/usr/bin/env bash
# Installs what is missing, builds the `gridmere` executable and runs the built-in demo.
# The shots (PNG) and dumps (JSON) go to out/demo, or to the folder given as $1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake -S . -B build/release -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DGRIDMERE_BENCH=OFF >/dev/null
cmake --build build/release --target gridmere -j"$(nproc)"

out=${1:-out/demo}
rm -rf "$out"
build/release/src/cli/gridmere demo --out "$out"
echo "Open the PNG shots in $(cd "$out" && pwd) to see the desktop at each stage."
