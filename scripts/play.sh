#!/usr/bin/env bash
# Installs what is missing, builds the `gridmere` executable and opens the simulated
# desktop in a window: `scripts/play.sh [FILE] [--out DIR] [--scale S]` (the options of
# `gridmere play`). Shots and dumps go to out/play unless --out says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake -S . -B build/release -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DGRIDMERE_BENCH=OFF \
  -DGRIDMERE_WERROR=OFF >/dev/null
cmake --build build/release --target gridmere -j"$(nproc)"

# out/play unless the options name a folder, in either spelling (`--out DIR`, `--out=DIR`).
args=("$@")
out_given=0
for arg in "${args[@]}"; do
  [[ $arg == --out || $arg == --out=* ]] && out_given=1
done
[ "$out_given" = 1 ] || args+=(--out out/play)
exec build/release/src/cli/gridmere play "${args[@]}"
