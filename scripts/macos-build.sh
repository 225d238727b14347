#!/usr/bin/env bash
# Builds Gridmere.app on a Mac, signs it and says where it is.
#
#   scripts/macos-build.sh "Gridmere Development"
#
# The argument is the name of a code-signing identity in your keychain (see
# docs/macos-first-run.md for making a self-signed one). Sign with the same identity every
# time: macOS ties the permissions you grant (Accessibility, Input Monitoring, Screen
# Recording) to the signature, and an ad-hoc signature ("-") changes with every build, so each
# rebuild would lose them.
#
# Needs Xcode or the Command Line Tools, CMake and Ninja, and Homebrew's openssl@3,
# nlohmann-json, utf8proc and pkg-config (googletest too, for the tests).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(uname)" != Darwin ]; then
  echo "macos-build: this builds Gridmere.app and runs on a Mac only" >&2
  exit 1
fi
identity=${1:-}
if [ -z "$identity" ]; then
  echo "usage: scripts/macos-build.sh \"<code-signing identity>\"" >&2
  echo "identities in your keychain:" >&2
  security find-identity -v -p codesigning >&2 || true
  exit 2
fi

build=build/macos
prefix=$(brew --prefix 2>/dev/null || echo /opt/homebrew)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDMERE_MACOS_APP=ON \
  -DCMAKE_PREFIX_PATH="$prefix;$prefix/opt/openssl@3"
cmake --build "$build"

app="$build/src/macapp/Gridmere.app"
codesign --force --deep --options runtime --sign "$identity" "$app"
codesign --verify --verbose "$app"

echo
echo "Gridmere.app: $(cd "$(dirname "$app")" && pwd)/Gridmere.app"
echo "Run it with: open \"$app\"   (its log: log stream --predicate 'process == \"Gridmere\"')"
echo "The contract suite (grant Accessibility to your terminal first): ctest --test-dir $build"
