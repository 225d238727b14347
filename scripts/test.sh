#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test the way CI does:
#   1. a warnings-as-errors build and the whole test suite (unit tests and scenarios), with
#      the macOS adapter compile-checked against GNUstep's headers and analyzed by clang,
#   2. the Release build a new user gets from scripts/demo.sh and scripts/play.sh (its
#      folder, -O3), every target, warnings as errors: GCC warns of some things only when
#      it inlines that far,
#   3. the same tests as 1 under AddressSanitizer + UndefinedBehaviorSanitizer,
#   4. the tests with work on several threads and the soak under ThreadSanitizer,
#   5. the fuzz targets for a short, bounded time (clang/libFuzzer),
#   6. a formatting check of the tree.
# `scripts/test.sh --quick` runs step 1 only.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
quick=0
[ "${1:-}" = "--quick" ] && quick=1

# Every build goes through ccache when it is there. Paths are taken relative to the
# checkout, so a fresh clone (CI's) reuses what an earlier run compiled from the same
# sources anywhere else on the machine.
launcher=$(command -v ccache || true)
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

echo "== build (warnings as errors)"
configure_and_build build/ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDMERE_WERROR=ON \
  -DGRIDMERE_MACOS_COMPILE_CHECK=ON
ctest --test-dir build/ci --output-on-failure -j"$jobs"
[ "$quick" = 1 ] && exit 0

# In the demo's own folder, so the demo and play find their executable built; the tests
# already ran above, and only the build can differ at -O3. The demo and play configure it
# back without warnings as errors: a user's newer compiler may warn of more.
echo "== build (Release, as a new user builds it; warnings as errors)"
configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DGRIDMERE_WERROR=ON \
  -DGRIDMERE_BENCH=ON

echo "== build (address + undefined-behaviour sanitizers)"
configure_and_build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DGRIDMERE_WERROR=ON \
  -DGRIDMERE_SANITIZE=ON -DGRIDMERE_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

echo "== build (thread sanitizer: background work and the soak)"
# On kernels with more address-space randomisation than the sanitizer's runtime expects,
# an instrumented program stops at start ("unexpected memory mapping"); where the system
# lets us, the tests run with randomisation off (setarch -R), which none of them needs.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  no_aslr=(setarch "$(uname -m)" -R)
fi
# Only the tests tests/CMakeLists.txt keeps for this build (target tsan_tests).
cmake -S . -B build/tsan -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGRIDMERE_WERROR=ON -DGRIDMERE_TSAN=ON -DGRIDMERE_BENCH=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" >/dev/null
cmake --build build/tsan -j"$jobs" --target tsan_tests
# Any report outside the libraries tests/tsan.supp names ends the test that made it, and
# so fails the stage.
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
  "${no_aslr[@]}" ctest --test-dir build/tsan --output-on-failure -j"$jobs"

if [ -f fuzz/run.sh ]; then
  echo "== fuzz"
  fuzz/run.sh build/fuzz
fi

echo "== format"
files=$(git ls-files '*.cpp' '*.hpp' '*.mm' 'src/macos/*.h')
clang-format --dry-run -Werror $files
echo "format: ok"
