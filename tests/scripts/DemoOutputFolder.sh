#!/usr/bin/env bash
# DemoOutputFolder.sh DEMO_SCRIPT WORK
#
# scripts/demo.sh empties its output folder before it writes the shots, so it must refuse
# every folder an earlier demo did not write, before it installs or builds anything:
# exit 2, a message that says why, and every file left where it was.
set -euo pipefail
demo=$1
work=$2
fail() { echo "FAILED: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"

# refused NAME TARGET: the demo refuses TARGET and leaves what was there.
refused() {
  local name=$1 target=$2 status=0
  local before after
  before=$(cd "$work" && find . -print0 | sort -z | xargs -0 sha256sum 2>/dev/null || true)
  "$demo" "$target" >"$work/../$name.out" 2>"$work/../$name.err" || status=$?
  [ "$status" -eq 2 ] || fail "$name: exit status $status, expected 2"
  grep -q "demo.sh: .*$(basename "$target")" "$work/../$name.err" ||
    fail "$name: no message naming the folder: $(cat "$work/../$name.err")"
  after=$(cd "$work" && find . -print0 | sort -z | xargs -0 sha256sum 2>/dev/null || true)
  [ "$before" = "$after" ] || fail "$name: the folder's files changed"
}

# A folder holding someone's file, also when the file is hidden.
mkdir "$work/theirs"
echo "keep me" >"$work/theirs/notes.txt"
refused other-file "$work/theirs"
[ "$(cat "$work/theirs/notes.txt")" = "keep me" ] || fail "the file was not kept"

mkdir "$work/hidden"
echo "keep me" >"$work/hidden/.profile"
refused hidden-file "$work/hidden"

# A marker in a subfolder does not make the folder the demo's.
mkdir -p "$work/nested/sub"
touch "$work/nested/sub/.gridmere-demo-output"
refused nested-marker "$work/nested"

# A file where the folder should be.
echo "keep me" >"$work/plain-file"
refused not-a-folder "$work/plain-file"
[ "$(cat "$work/plain-file")" = "keep me" ] || fail "the file given as the folder changed"

echo "the demo refused every folder it did not write"
