#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a short, bounded time:
#   profiles_fuzz         the profiles file reader
#   layouts_fuzz          the user's layouts file reader
#   scenario_reader_fuzz  the scenario reader: lines, words, numbers, points, options
#   runner_fuzz           whole scenarios, run on a simulated desktop (shots not drawn)
#   fuzz/run.sh [BUILD_DIR] [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
seconds=${2:-45}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -Wno-dev -DGRIDMERE_FUZZ=ON \
  -DGRIDMERE_FUZZ_ONLY=ON -DGRIDMERE_BENCH=OFF >/dev/null
cmake --build "$build" --target profiles_fuzz layouts_fuzz scenario_reader_fuzz runner_fuzz -j"$(nproc)"

# fuzz TARGET DICT SEEDS...: the seeds stay read-only; new inputs go to a corpus folder
# inside the build. A single input that runs for a minute counts as a hang.
fuzz() {
  local target=$1 dict=$2
  shift 2
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  local log="$build/$target.log"
  if ! "$build/fuzz/$target" -dict="$dict" -max_total_time="$seconds" -timeout=60 \
    -rss_limit_mb=4096 -artifact_prefix="$build/$target-" -print_final_stats=1 \
    "$corpus" "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target failed; the input that did it is in $build/$target-*"
    return 1
  fi
  tail -n 3 "$log"
  echo "fuzz: $target ran ${seconds}s without a crash"
}

fuzz profiles_fuzz fuzz/profiles.dict fuzz/corpus/profiles
fuzz layouts_fuzz fuzz/layouts.dict fuzz/corpus/layouts
fuzz scenario_reader_fuzz fuzz/scenario.dict tests/scenarios
fuzz runner_fuzz fuzz/scenario.dict tests/scenarios
