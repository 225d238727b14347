#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a short, bounded time.
#   fuzz/run.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
seconds=${2:-60}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -Wno-dev -DGRIDMERE_FUZZ=ON \
  -DGRIDMERE_FUZZ_ONLY=ON -DGRIDMERE_BENCH=OFF >/dev/null
cmake --build "$build" --target profiles_fuzz -j"$(nproc)"

# The seeds stay read-only; new inputs go to a corpus folder inside the build.
corpus="$build/corpus/profiles"
mkdir -p "$corpus"
"$build/fuzz/profiles_fuzz" -dict=fuzz/profiles.dict -max_total_time="$seconds" \
  -print_final_stats=1 "$corpus" fuzz/corpus/profiles 2>&1 | tail -n 3
echo "fuzz: profiles reader ran ${seconds}s without a crash"
