#!/usr/bin/env bash
# A longer soak than CI's: a random but valid scenario from SEED, STEPS commands long, with
# Gridmere's promises checked after every command (see the README). A failing seed prints
# the scenario that reproduces it and leaves it in build/ci/soak-SEED.scenario.
#   scripts/soak.sh [SEED] [STEPS]        (defaults: a random seed, 100000 steps)
set -euo pipefail
cd "$(dirname "$0")/.."
seed=${1:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
steps=${2:-100000}

cmake -S . -B build/ci -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/ci --target gridmere_soak -j"$(nproc)"
echo "soak: seed $seed, $steps steps"
build/ci/tests/soak/gridmere_soak --seed "$seed" --steps "$steps" \
  --scenario "build/ci/soak-$seed.scenario"
