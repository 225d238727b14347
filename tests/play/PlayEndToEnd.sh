#!/usr/bin/env bash
# PlayEndToEnd.sh GRIDMERE SCENARIO OUT MODE
#
# Uses `gridmere play` as a person would, on a virtual X display: the real X pointer is
# moved with xdotool, keys are pressed, and the X display is photographed with ImageMagick.
# MODE "window": a title bar dragged, a hover seen by Gridmere, a green button clicked
#   (True Zoom), and the desktop drawn in the window where the dump says.
# MODE "popover": the popover drawn under the hovered green button where the dump says,
#   and a click in its zone snapping the window.
# MODE "lit": after one quick move between zones the zone under the pointer is lit on
#   screen before the click (which snaps into it), and the menu row under the pointer is
#   lit; what was done, recorded in play.scenario, plays back to the same windows.
# MODE "screen": F12 returns to the window at once and its PNG appears; a window that
#   grows on a display change (F3, then F5) stays inside the screen.
# MODE "titlebar" (with play_titlebar.scenario): a title bar dragged off the window, below
#   every display, stays within reach, and a display unplugged and plugged back in (F5,
#   F6) gives the window back its place.
# Exit 77 (skipped) only where no X server can be started, or for the popover when the
# build has no popover yet.
set -euo pipefail

gridmere=$1
scenario=$2
out=$3
mode=$4
scale=0.5

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

command -v Xvfb >/dev/null || skip "Xvfb is not installed, so no X server can be started (scripts/setup.sh installs it)"
for tool in xdotool import convert compare jq; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

rm -rf "$out"
mkdir -p "$out"
# Under the sanitizer build: the window system's own leaks are not Gridmere's.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to fd 3.
exec 3> "$out/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do
  [ -s "$out/display" ] && break
  kill -0 "${pids[0]}" 2>/dev/null || skip "no X server can be started here: $(tail -n 3 "$out/xvfb.log")"
  sleep 0.1
done
[ -s "$out/display" ] || skip "the X server did not come up"
export DISPLAY=":$(cat "$out/display")"

"$gridmere" play "$scenario" --out "$out" --scale "$scale" >"$out/play.log" 2>&1 &
pids+=($!)
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Gridmere' | head -n 1) ||
  fail "no Gridmere window appeared: $(cat "$out/play.log")"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$wid")" # X, Y, WIDTH, HEIGHT
points=1440x900
[ "$mode" = titlebar ] && points=2400x900
[ "${WIDTH}x${HEIGHT}" = "$(awk -v p="$points" -v s="$scale" 'BEGIN { split(p, a, "x"); printf "%dx%d", a[1] * s, a[2] * s }')" ] ||
  fail "the window is ${WIDTH}x${HEIGHT}, expected $points points at $scale pixels per point"

# Screen pixel of an accessibility point (the desktop's top-left corner, 0,0 here, is the
# window's). Rounded down, as the window maps pixels back to points.
px() { awk -v v="$1" -v o="$2" -v s="$scale" 'BEGIN { printf "%d", o + int(v * s) }'; }
point() { xdotool mousemove "$(px "$1" "$X")" "$(px "$2" "$Y")"; }

# F12 writes play.json and play.png; waits until the new dump is there.
dump() {
  rm -f "$out/play.json"
  xdotool key F12
  for _ in $(seq 100); do
    [ -s "$out/play.json" ] && jq -e . "$out/play.json" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "F12 wrote no dump: $(cat "$out/play.log")"
}
frame() { jq -c --arg t "$1" '[.windows[] | select(.title == $t)][0].frame' "$out/play.json"; }
# The window's frame, asked again until it is the one expected: a loaded machine may take
# a moment longer to draw and to turn the desktop's clock.
expect_frame() {
  local got
  for _ in $(seq 25); do
    got=$(frame "$1")
    [ "$got" = "$2" ] && break
    sleep 0.2
    dump
  done
  [ "$got" = "$2" ] || fail "$1 is at $got, expected $2 ($3)"
  echo "ok: $3: $1 at $got"
}
# The colour of a pixel of an image, as ImageMagick names it.
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
# How many pixels of a region differ between two images by more than a little.
differing() {
  convert "$1" -crop "$3" +repage "$out/a.png"
  convert "$2" -crop "$3" +repage "$out/b.png"
  # compare exits 1 when the images differ, which is what is being counted.
  { compare -metric AE -fuzz 8% "$out/a.png" "$out/b.png" null: 2>&1 || true; } | cut -d' ' -f1
}

sleep 0.5 # the desktop runs a moment, as a real one has
point 1100 700 # the empty desktop
sleep 0.3
import -window root "$out/before.png"

if [ "$mode" = window ]; then
  # The window is drawn where the dump says: its content's centre shows the application's
  # colour in the X display as in the shot F12 wrote at 2 pixels per point.
  dump
  read -r fx fy fw fh < <(frame "Project Notes" | jq -r '@tsv' | tr '\t' ' ')
  cx=$((fx + fw / 2)); cy=$((fy + fh * 3 / 4))
  want=$(pixel "$out/play.png" "$(px $cx 0)" "$(px $cy 0)") # drawn at the window's scale
  got=$(pixel "$out/before.png" "$(px $cx "$X")" "$(px $cy "$Y")")
  [ "$got" = "$want" ] || fail "the window shows $got at $cx,$cy where the shot has $want"
  echo "ok: the window shows the desktop as the shot does ($got at $cx,$cy)"

  # A title bar dragged by the real pointer moves its window.
  point 600 160
  xdotool mousedown 1
  point 640 180
  point 700 220
  xdotool mouseup 1
  sleep 0.2
  dump
  expect_frame "Project Notes" "[300,210,800,600]" "dragged by its title bar"

  # Resting on the green button (now at 355,224) starts a hover; a click on it zooms.
  point 355 224
  sleep 1
  dump
  for _ in $(seq 20); do
    jq -e '.log | any(contains("hover enter"))' "$out/play.json" >/dev/null && break
    sleep 0.2
    dump
  done
  jq -e '.log | any(contains("hover enter"))' "$out/play.json" >/dev/null ||
    fail "no hover after resting on the green button: $(jq -c .log "$out/play.json")"
  echo "ok: resting on the green button started a hover"
  xdotool click 1
  sleep 0.3
  dump
  expect_frame "Project Notes" "[0,25,1440,875]" "True Zoom on a click of the green button"
  exit 0
fi

# The average colour of a few screen pixels around an accessibility point, as "R G B".
colour_at() {
  convert "$1" -crop "5x5+$(($(px "$2" "$X") - 2))+$(($(px "$3" "$Y") - 2))" +repage -resize 1x1\! \
    -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info:
}
# The largest difference of one channel between two "R G B" colours.
apart() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); m = 0
  for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < 0) d = -d; if (d > m) m = d }; print m }'; }

if [ "$mode" = screen ]; then
  # F12 draws on the window's thread and leaves the PNG to the background: the play
  # process says how long the key kept it from its events.
  rm -f "$out/play.png"
  xdotool key F12
  for _ in $(seq 100); do
    grep -q "Wrote play.png" "$out/play.log" && break
    sleep 0.1
  done
  grep -q "Wrote play.png" "$out/play.log" || fail "the window never said play.png was written: $(cat "$out/play.log")"
  ms=$(sed -n 's/.*F12 returned in \([0-9]*\) ms.*/\1/p' "$out/play.log" | tail -n 1)
  budget=${GRIDMERE_F12_BUDGET_MS:-100}
  [ -n "$ms" ] && [ "$ms" -lt "$budget" ] ||
    fail "F12 kept the window from its events for ${ms:-?} ms (allowed: under $budget)"
  size=$(identify -format "%wx%h" "$out/play.png") || fail "play.png is not an image"
  [ "$size" = "${WIDTH}x${HEIGHT}" ] || fail "play.png is $size, not the window's ${WIDTH}x${HEIGHT}"
  echo "ok: F12 returned in $ms ms and play.png ($size) appeared"

  # A 27-inch display to the right makes the desktop wider than the screen: the window is
  # scaled down to fit. Moved near the screen's bottom, it then loses the laptop (F5 with
  # the pointer on it) and grows taller where it is: it must stay inside the screen.
  xdotool key F3
  sleep 1
  inside() {
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 800 ]
  }
  inside || fail "after F3 the window is ${WIDTH}x${HEIGHT} at $X,$Y, past the 1280x800 screen"
  before="${WIDTH}x${HEIGHT}"
  xdotool windowmove "$wid" 10 $((800 - HEIGHT - 10))
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove $((X + 40)) $((Y + HEIGHT / 2))
  sleep 0.3
  xdotool key F5
  for _ in $(seq 20); do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "${WIDTH}x${HEIGHT}" != "$before" ] && break
    sleep 0.2
  done
  [ "${WIDTH}x${HEIGHT}" != "$before" ] || fail "F5 did not change the window ($before): $(tail -n 3 "$out/play.log")"
  sleep 0.5
  inside || fail "after F5 the window is ${WIDTH}x${HEIGHT} at $X,$Y, past the 1280x800 screen"
  echo "ok: the window went from $before to ${WIDTH}x${HEIGHT} and stays inside the screen at $X,$Y"
  import -window root "$out/after-f5.png"
  exit 0
fi

if [ "$mode" = titlebar ]; then
  # Pressed on the notes' title bar, the real pointer leaves the window downwards, to a
  # point below every display (the window ends at y 900; Side, under the pointer's x, at
  # 600). The system keeps the title bar where it can be grabbed: on Side, above its bottom.
  point 1800 110
  xdotool mousedown 1
  point 1900 600
  point 2350 1010
  xdotool mouseup 1
  sleep 0.3
  dump
  expect_frame "Project Notes" "[2150,572,600,400]" "its title bar kept on the display nearest the pointer"

  # Unplugged, the window is piled onto the laptop; plugged back in once the unplug has
  # settled, Gridmere puts it back where it was left, since that place is one the user
  # can reach.
  point 2000 300
  sleep 0.2
  xdotool key F5
  sleep 3
  dump
  [ "$(frame "Project Notes")" != "[2150,572,600,400]" ] ||
    fail "unplugging Side left the notes where they were"
  xdotool key F6
  sleep 3
  dump
  expect_frame "Project Notes" "[2150,572,600,400]" "given back its place when the display returns"
  exit 0
fi

# --- popover ---------------------------------------------------------------------------
point 255 164
sleep 1
dump
for _ in $(seq 20); do
  jq -e '.gridmere.popover != null and .gridmere.popover.alpha == 1' "$out/play.json" >/dev/null &&
    break
  sleep 0.2
  dump
done
jq -e '.gridmere | has("popover")' "$out/play.json" >/dev/null ||
  skip "this build has no layout popover (the dump has no gridmere.popover); nothing was checked"
jq -e '.gridmere.popover != null' "$out/play.json" >/dev/null ||
  fail "resting on the green button showed no popover: $(jq -c .log "$out/play.json")"
import -window root "$out/during.png"

# The popover's frame in accessibility points: Cocoa y flips about the primary display's
# height (900).
read -r ox oy ow oh < <(jq -r '.gridmere.popover.frameCocoa | [.[0], 900 - .[1] - .[3], .[2], .[3]] | @tsv' "$out/play.json" | tr '\t' ' ')
region() { # x y w h in points -> ImageMagick geometry in screen pixels
  awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v s="$scale" -v X="$X" -v Y="$Y" \
    'BEGIN { printf "%dx%d+%d+%d", w * s, h * s, X + x * s, Y + y * s }'
}
inside=$(region $((ox + 8)) $((oy + 8)) $((ow - 16)) $((oh - 16)))
total=$(awk -v g="$inside" 'BEGIN { split(g, a, /[x+]/); print a[1] * a[2] }')
changed=$(differing "$out/before.png" "$out/during.png" "$inside")
[ "$changed" -gt $((total / 2)) ] ||
  fail "the popover's frame ($inside on screen) barely changed: $changed of $total pixels"
echo "ok: the popover is drawn where the dump says ($changed of $total pixels of $inside changed)"
# Far from the popover nothing changed.
away=$(region 1100 600 200 150)
still=$(differing "$out/before.png" "$out/during.png" "$away")
[ "$still" -lt 20 ] || fail "$still pixels changed far from the popover ($away)"
echo "ok: nothing else changed ($still pixels in $away)"

# The second miniature is the halves layout: 14-point inset, 92-point miniatures 12 apart,
# 58 high. Its left half is zone 0.
lx=$((ox + 14 + 92 + 12 + 23)); ly=$((oy + 14 + 29))
point $lx $ly
sleep 0.3
if [ "$mode" = lit ]; then
  # One quick move to the right half: once the highlight's ease (0.1 s) is over, the right
  # half is lit on screen and the left is not, before anything else happens.
  # A loaded machine may take a moment longer to draw: the screen is asked again for a
  # second before the highlight is called missing (without redrawing it is never lit).
  for _ in $(seq 8); do
    import -window root "$out/left-lit.png"
    litLeft=$(colour_at "$out/left-lit.png" $lx $ly)
    plainRight=$(colour_at "$out/left-lit.png" $((lx + 46)) $ly)
    [ "$(apart "$litLeft" "$plainRight")" -gt 40 ] && break
    sleep 0.15
  done
  [ "$(apart "$litLeft" "$plainRight")" -gt 40 ] ||
    fail "the left half under the pointer is not lit ($litLeft beside $plainRight)"
  point $((lx + 46)) $ly
  sleep 0.3
  for _ in $(seq 8); do
    import -window root "$out/right-lit.png"
    litRight=$(colour_at "$out/right-lit.png" $((lx + 46)) $ly)
    plainLeft=$(colour_at "$out/right-lit.png" $lx $ly)
    [ "$(apart "$litRight" "$litLeft")" -le 24 ] && [ "$(apart "$plainLeft" "$plainRight")" -le 24 ] && break
    sleep 0.15
  done
  [ "$(apart "$litRight" "$litLeft")" -le 24 ] && [ "$(apart "$plainLeft" "$plainRight")" -le 24 ] ||
    fail "after one quick move the right half shows $litRight (lit: $litLeft), the left $plainLeft (plain: $plainRight)"
  echo "ok: after one quick move the right half is lit ($litRight) and the left is not ($plainLeft)"
  xdotool click 1
  sleep 0.5
  dump
  expect_frame "Project Notes" "[720,25,720,875]" "snapped into the lit right half"

  # The menu under Gridmere's status item (1282,0 32x25): the row under the pointer is
  # lit while the pointer moves over the rows, 22 points each from 5 below the menu's top.
  point 1298 12
  xdotool click 1
  sleep 0.5
  dump
  jq -e '.gridmere.menuOpen' "$out/play.json" >/dev/null || fail "the menu did not open: $(jq -c .gridmere "$out/play.json")"
  rowY() { echo $((26 + 5 + 22 * $1 + 11)); }
  rowX=1140 # left of the rows' text, inside the highlight
  point 1250 "$(rowY 1)"
  sleep 0.3
  import -window root "$out/row1.png"
  point 1250 "$(rowY 0)"
  sleep 0.3
  import -window root "$out/row0.png"
  a=$(colour_at "$out/row1.png" $rowX "$(rowY 1)"); b=$(colour_at "$out/row1.png" $rowX "$(rowY 0)")
  c=$(colour_at "$out/row0.png" $rowX "$(rowY 0)"); d=$(colour_at "$out/row0.png" $rowX "$(rowY 1)")
  [ "$(apart "$a" "$b")" -gt 40 ] && [ "$(apart "$a" "$c")" -le 24 ] && [ "$(apart "$b" "$d")" -le 24 ] ||
    fail "the menu row under the pointer is not lit (second row: $a then $d; first row: $b then $c)"
  echo "ok: the menu row under the pointer is lit ($a) and the other is not ($b)"

  # What was done here, written to play.scenario as it happened, plays back with
  # `gridmere run` to the windows the last F12 showed.
  "$gridmere" run "$out/play.scenario" --out "$out/replay" >"$out/replay.log" 2>&1 ||
    fail "play.scenario does not play back: $(tail -n 3 "$out/replay.log")"
  shown() { jq -c '[.windows[] | [.title, .frame, .minimized]]' "$1"; }
  [ "$(shown "$out/replay/play.json")" = "$(shown "$out/play.json")" ] ||
    fail "play.scenario played back to $(shown "$out/replay/play.json"), play showed $(shown "$out/play.json")"
  echo "ok: play.scenario plays back to the windows play.json shows"
  exit 0
fi
xdotool click 1
sleep 0.5
dump
expect_frame "Project Notes" "[0,25,720,875]" "snapped into the left half by a click in the popover"

# --- Snap Assist -----------------------------------------------------------------------
# Nineteen windows are offered for the right half, more than it shows: the real wheel
# over the panel scrolls its tiles.
for _ in $(seq 20); do
  jq -e '.gridmere.assist != null' "$out/play.json" >/dev/null && break
  sleep 0.2
  dump
done
jq -e '.gridmere.assist.zones[0].scrolled == 0' "$out/play.json" >/dev/null ||
  fail "Snap Assist is not offered, or starts scrolled: $(jq -c .gridmere.assist "$out/play.json")"
point 1080 460
sleep 0.2
xdotool click 5 click 5 click 5
sleep 0.3
dump
jq -e '.gridmere.assist.zones[0].scrolled > 0' "$out/play.json" >/dev/null ||
  fail "the wheel did not scroll Snap Assist: $(jq -c .gridmere.assist "$out/play.json")"
echo "ok: the wheel scrolled Snap Assist by $(jq .gridmere.assist.zones[0].scrolled "$out/play.json") points"
