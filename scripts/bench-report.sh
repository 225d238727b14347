#!/usr/bin/env bash
# Builds the benchmarks (Release), runs the report benchmark and writes its figures as
# Markdown to docs/performance.md: the scaling tables (10 to 5,000 windows) and every
# cost-saving path beside its baseline, all from the one run; then, under valgrind's
# callgrind, the work per window of the paths that list the windows (instructions and
# cache misses are counted exactly, where time on a shared machine is not).
#   scripts/bench-report.sh [OUTPUT.md [--table-only]]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/performance.md}
build=build/bench
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}

if [ "${2:-}" != "--table-only" ]; then
  cmake -S . -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DGRIDMERE_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target report_bench
fi
json="$build/report.json"
# --table-only: write the tables from the last run's figures without measuring again.
if [ "${2:-}" != "--table-only" ]; then
  # Noise on a shared machine only ever adds time: each figure is the least of five
  # repetitions. Each repetition runs in a process of its own, so that what a benchmark
  # measures does not depend on what ran before it in the same process (after the other
  # benchmarks, the idle tick at 5,000 windows took twice its time alone), and every round
  # runs the benchmarks in a new random order, so a busy spell does not fall on one size
  # of a scaling table only.
  rounds=5
  parts="$build/report-parts"
  rm -rf "$parts"
  mkdir -p "$parts"
  mapfile -t names < <("$build/bench/report_bench" --benchmark_list_tests)
  for round in $(seq "$rounds"); do
    i=0
    while IFS= read -r name; do
      i=$((i + 1))
      printf '\rround %d of %d: benchmark %d of %d ' "$round" "$rounds" "$i" "${#names[@]}" >&2
      "$build/bench/report_bench" --benchmark_filter="^$name\$" \
        --benchmark_out="$parts/$round-$i.json" --benchmark_out_format=json >/dev/null 2>>"$parts/log"
    done < <(printf '%s\n' "${names[@]}" | shuf)
  done
  echo >&2
  python3 - "$parts" "$json" <<'PY'
import glob, json, os, sys
merged = None
for part in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    data = json.load(open(part))
    if merged is None:
        merged = {"context": data["context"], "benchmarks": []}
    merged["benchmarks"].extend(data["benchmarks"])
json.dump(merged, open(sys.argv[2], "w"), indent=1)
PY
fi

# Work per window: one call of each path at 1,000 and 5,000 windows (4,000 for one
# application), counted inside the product function that is the path, the simulated
# desktop's answers included. The cache model has a 1 MB last level, the size of one
# core's L2 here: a working set that outgrows it shows as misses per window that grow.
work="$build/work.tsv"
if [ "${2:-}" != "--table-only" ]; then
  if ! command -v valgrind >/dev/null; then
    sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends valgrind >/dev/null
  fi
  : >"$work"
  for spec in \
    "Enumeration|gridmere::WindowAccessor::allWindows()" \
    "Capture|gridmere::TopologyRecallService::captureCurrent()" \
    "Restore|gridmere::TopologyRecallService::restore()" \
    "Snap|gridmere::AppCoordinator::snap(std::shared_ptr<gridmere::AXElementHandle const> const&, gridmere::SnapLayout const&, int)"; do
    path=${spec%%|*}
    function=${spec#*|}
    for size in 1000/10 5000/10 1000/200 5000/200 1000/1 4000/1; do
      trace="$build/callgrind.out"
      valgrind --tool=callgrind --cache-sim=yes --LL=1048576,8,64 --collect-atstart=no \
        --toggle-collect="$function" --callgrind-out-file="$trace" \
        "$build/bench/report_bench" --benchmark_filter="^scaling/$path/$size/" >/dev/null 2>&1
      # The totals are everything counted inside the function; the caller's line says how
      # many times it ran.
      callgrind_annotate --tree=caller --inclusive=yes "$trace" 2>/dev/null |
        python3 -c '
import re, sys
text = sys.stdin.read()
def numbers(line):
    return [0 if t == "." else int(t.replace(",", "")) for t in line.split() if re.fullmatch(r"[\d,]+|\.", t)]
events = re.search(r"^Events recorded:\s+(.*)$", text, re.M).group(1).split()
totals = dict(zip(events, numbers(re.search(r"^(.*)PROGRAM TOTALS", text, re.M).group(1))))
# The lines just above the line of the function itself in the caller tree are its callers.
lines = text.splitlines()
own = next(i for i, l in enumerate(lines) if "*" in l and ":" + sys.argv[3] + " [" in l)
calls, i = 0, own - 1
while i >= 0 and " < " in lines[i]:
    calls += int(re.search(r"\((\d+)x\)", lines[i]).group(1))
    i -= 1
path, size = sys.argv[1], sys.argv[2].split("/")
print(path, size[0], size[1], calls, totals["Ir"], totals["D1mr"] + totals["D1mw"],
      totals["DLmr"] + totals["DLmw"], sep="\t")' "$path" "$size" "$function" >>"$work"
    done
  done
fi

python3 - "$json" "$out" "$work" <<'PY'
import datetime, json, math, os, re, sys

data = json.load(open(sys.argv[1]))
rows = {}
for b in data["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    # e.g. scaling/Enumeration/1000/10/min_time:0.200
    name = re.sub(r"/(min_time|iterations):[^/]*", "", b["run_name"])
    if name not in rows or b["cpu_time"] < rows[name]["cpu_time"]:
        rows[name] = b

def get(path, windows, apps):
    return rows.get(f"{path}/{windows}/{apps}")

def us(b):
    return b["cpu_time"]  # every benchmark reports in microseconds

def fmt_time(v):
    if v >= 10000:
        return f"{v / 1000:,.1f} ms"
    if v >= 100:
        return f"{v:,.0f} µs"
    return f"{v:,.2f} µs"

def fmt_n(v):
    return f"{v:,.0f}" if abs(v - round(v)) < 1e-6 or v >= 100 else f"{v:,.1f}"

ctx = data["context"]
cpu = ""
try:
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
except OSError:
    pass
lines = []
w = lines.append
w("# Performance")
w("")
w("Written by `scripts/bench-report.sh` from one run of `bench/ReportBench.cpp` (Release build) "
  "on the simulated desktop. CPU time, the least of 5 repetitions, each in a process of its "
  "own and in random order (on a shared machine noise only adds time); accessibility calls are exact "
  "counts of the simulated desktop (on a Mac each is a round trip to another process).")
w("")
w(f"Machine: {ctx.get('num_cpus')} CPUs{', ' + cpu if cpu else ''}, shared with other work while "
  f"measured; run {datetime.date.today().isoformat()}. Time is the least stable figure here: "
  "compare the figures within one table, which come from the same run.")
w("")
w("## Against the baselines")
w("")
w("| what | Gridmere | baseline | Gridmere: calls | baseline: calls |")
w("|---|---|---|---|---|")
hov, hit = get("baseline/HoverPath", 200, 40), get("baseline/HitTestEveryMove", 200, 40)
if hov and hit:
    w(f"| 1,000 raw pointer moves at 120 Hz over 200 windows (gliding onto green buttons and resting "
      f"there) — baseline: asking for the element under the pointer, its role and subrole on every move "
      f"| {fmt_time(us(hov))} | {fmt_time(us(hit))} | {fmt_n(hov['ax_calls'])} | {fmt_n(hit['ax_calls'])} |")
def with_writes(b, text):
    n = b["writes"]
    return text + f", {fmt_n(n)} file write{'' if n == 1 else 's'}"

def pair_row(path, base, what, baseline, writes=False):
    for n, a in ((300, 30), (5000, 200)):
        ours, theirs = get(path, n, a), get(base, n, a)
        if not (ours and theirs):
            continue
        ours_text, theirs_text = fmt_time(us(ours)), fmt_time(us(theirs))
        if writes:
            ours_text, theirs_text = with_writes(ours, ours_text), with_writes(theirs, theirs_text)
        w(f"| {what}, {n:,} windows of {a} applications — baseline: {baseline} | {ours_text} | "
          f"{theirs_text} | {fmt_n(ours['ax_calls'])} | {fmt_n(theirs['ax_calls'])} |")

pair_row("baseline/IdleTick", "baseline/IdleTickListingEveryTick",
         "periodic capture's tick, nothing changed", "listing the windows on every tick")
pair_row("baseline/CaptureOnChange", "baseline/CaptureEveryTick",
         "a minute of periodic capture (12 ticks) in which one window moves by a point",
         "capturing on every tick", writes=True)
w("")
w("Listing the windows, calls per listed window against the fewest reads that could list them "
  "(each application's window list; each window's position, size and title):")
w("")
w("| windows | applications | calls per window | fewest per window |")
w("|---|---|---|---|")
for apps, sizes in ((10, (10, 100, 1000, 5000)), (200, (10, 100, 1000, 5000)), (1, (10, 100, 1000, 4000))):
    for n in sizes:
        b = get("scaling/Enumeration", n, apps)
        if b and b["listed"] > 0:
            w(f"| {n:,} | {min(n, apps)} | {b['ax_calls'] / b['listed']:.2f} | "
              f"{b['fewest_calls'] / b['listed']:.2f} |")
w("")
w("## Holding the main thread, at the applications' answer times")
w("")
w("Virtual seconds the main thread went without its run loop (exact), applications answering at once / "
  "in the simulated desktop's default times (1 to 40 ms a call), 10 applications:")
w("")
w("| windows | zone chosen → Snap Assist up | snap | pick | capture | restore |")
w("|---|---|---|---|---|---|")
for n in (10, 100, 1000):
    fast, slow = get("holds/MainThread", n, 0), get("holds/MainThread", n, 1)
    if fast and slow:
        cells = [f"{fast[k]:.3g} / {slow[k]:.3g} s" for k in ("assist_s", "snap_s", "pick_s", "capture_s", "restore_s")]
        w(f"| {n:,} | " + " | ".join(cells) + " |")
w("")
w("Hover: accessibility calls per second of pointer motion on 200 windows at default answer times, "
  "beside a plain monitor asking element, role and subrole on every move:")
w("")
w("| motion | Gridmere, 60 Hz | plain, 60 Hz | Gridmere, 120 Hz | plain, 120 Hz |")
w("|---|---|---|---|---|")
for motion, title in ((0, "over window content and the desktop"), (1, "along title bars"),
                      (2, "resting on green buttons")):
    cells = []
    for hz in (60, 120):
        for plain in (0, 1):
            b = rows.get(f"hover/Calls/{motion}/{hz}/{plain}")
            cells.append(fmt_n(b["calls_per_s"]) if b else "—")
    w(f"| {title} | " + " | ".join(cells) + " |")
w("")
w("## Scaling")
w("")
w("CPU time per operation and its accessibility calls, by number of windows. The exponent k is "
  "fitted from 1,000 to 5,000 windows (to 4,000 for one application): time grows as windows^k, "
  "so 1 is linear.")
paths = (
    ("Enumeration", "listing the windows"),
    ("IdleTick", "periodic capture's tick, nothing changed"),
    ("Capture", "capturing the layout (on demand; the file written)"),
    ("Restore", "restoring the layout (at most 300 saved placements)"),
    ("Snap", "snapping a window into halves (the move and Snap Assist's candidates)"),
    ("PointerMove", "one processed pointer move"),
)
superlinear = []
for path, title in paths:
    w("")
    w(f"### {title}")
    w("")
    w("| windows | 10 applications | 200 applications | 1 application |")
    w("|---|---|---|---|")
    for n in (10, 100, 1000, 4000, 5000):
        cells = []
        for apps in (10, 200, 1):
            b = get(f"scaling/{path}", n, apps)
            cells.append(f"{fmt_time(us(b))}, {fmt_n(b['ax_calls'])} calls" if b else "—")
        if any(c != "—" for c in cells):
            w(f"| {n:,} | " + " | ".join(cells) + " |")
    ks = []
    for apps, top in ((10, 5000), (200, 5000), (1, 4000)):
        lo, hi = get(f"scaling/{path}", 1000, apps), get(f"scaling/{path}", top, apps)
        if lo and hi and us(lo) > 0 and us(hi) > 0:
            k = round(math.log(us(hi) / us(lo)) / math.log(top / 1000), 2)
            ks.append(f"{k:.2f}")
            if k > 1.1:
                superlinear.append(f"{title} ({apps} application{'s' if apps > 1 else ''}): k = {k:.2f}")
        else:
            ks.append("—")
    w("| **k** | " + " | ".join(ks) + " |")
w("")
if superlinear:
    w("Paths that grow faster than linearly (k above 1.1) in this run: " + "; ".join(superlinear) + ".")
else:
    w("Every path grows linearly in this run (k at most 1.1).")

work = {}
if os.path.exists(sys.argv[3]):
    for line in open(sys.argv[3]):
        path, windows, apps, calls, ir, d1, ll = line.split()
        work[(path, int(windows), int(apps))] = [int(v) / int(calls) / int(windows)
                                                 for v in (ir, d1, ll)]
if work:
    w("")
    w("## Work per window")
    w("")
    w("Counted by valgrind's callgrind inside the function that is the path (the simulated "
      "desktop's answers included), one call each: instructions, and misses of a simulated "
      "cache with a 48 KB first level and a 1 MB last level, the size of one core's L2 here. "
      "Counts are exact, so they compare across runs and machines where the times above do not.")
    w("")
    w("| path | applications | instructions per window, 1,000 → top | first-level misses per window | last-level misses per window |")
    w("|---|---|---|---|---|")
    for path, title in paths:
        for apps, top in ((10, 5000), (200, 5000), (1, 4000)):
            lo, hi = work.get((path, 1000, apps)), work.get((path, top, apps))
            if not (lo and hi):
                continue
            cells = [f"{lo[i]:,.0f} → {hi[i]:,.0f}" if i == 0 else f"{lo[i]:,.1f} → {hi[i]:,.1f}"
                     for i in range(3)]
            w(f"| {title} | {apps} (to {top:,} windows) | " + " | ".join(cells) + " |")
open(sys.argv[2], "w").write("\n".join(lines) + "\n")
print(f"wrote {sys.argv[2]}")
PY
