#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures three figures of the desktop program under a virtual X server (Xvfb):
#   1. idle CPU of Kelvra with ten units running, in percent of one core, over IDLE_SECONDS;
#   1b. the same with the Trend, Events and Reasoning windows of the View menu open as well;
#   2. the time from process start to the main window's first painted frame with the three
#      units of a fresh start, as the median of FIRST_FRAME_RUNS runs of --report-first-frame.
# Usage: bench/gui_figures.sh [BUILD_DIR]   (default: build in the source tree)
# Environment: IDLE_SECONDS (60), FIRST_FRAME_RUNS (9).
# Needs xvfb-run, xauth and xdotool (scripts/install-deps installs them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
idle_seconds=${IDLE_SECONDS:-60}
runs=${FIRST_FRAME_RUNS:-9}

if [ -z "${KELVRA_FIGURES_PROGRAM:-}" ]; then
    build=${1:-$root/build}
    if [ ! -x "$build/program/kelvra" ]; then
        echo "gui_figures: no $build/program/kelvra; build the target kelvra first" >&2
        exit 1
    fi
    for tool in xvfb-run xauth xdotool; do
        command -v "$tool" >/dev/null || {
            echo "gui_figures: $tool is missing; run scripts/install-deps" >&2
            exit 1
        }
    done
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # A copy of the program folder with the shipped KELVRA.INI: the runs neither depend on nor
    # change the build tree's settings, and the menus are in the shipped language (English),
    # which the key presses below rely on. ProgramDir is the executable's real folder, so the
    # executable itself is copied, not linked.
    cp -r "$build/program" "$work/program"
    cp "$root/kelvra/resources/KELVRA.INI" "$work/program/KELVRA.INI"
    # A runtime folder of its own, so that a Kelvra the user is running does not hold the lock.
    mkdir -m 700 "$work/runtime"
    KELVRA_FIGURES_PROGRAM="$work/program" XDG_RUNTIME_DIR="$work/runtime" \
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0"
    exit $?
fi

cd "$KELVRA_FIGURES_PROGRAM"
ticks_per_second=$(getconf CLK_TCK)

# utime + stime of a process in clock ticks (fields 14 and 15 of /proc/PID/stat, counted
# after the parenthesised command name, which may hold blanks).
cpu_ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    awk '{ print $12 + $13 }' <<<"$stat"
}

# The number of mapped windows of a process that carry the program's title, which ends in its
# version ("Kelvra® 2.10"): the main window and its message boxes, not menus or the supervisor.
window_count() {
    xdotool search --onlyvisible --pid "$1" --name ' [0-9]+\.[0-9]+$' 2>/dev/null | wc -l
}

# Waits up to 10 s until the process has more (or, with "fewer", fewer) mapped windows than
# the count given.
wait_windows() {
    local pid=$1 count=$2 direction=${3:-more}
    for _ in $(seq 100); do
        local now
        now=$(window_count "$pid")
        if { [ "$direction" = more ] && [ "$now" -gt "$count" ]; } ||
            { [ "$direction" = fewer ] && [ "$now" -lt "$count" ]; }; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# --- 1. idle CPU with ten units --------------------------------------------------------------
./kelvra >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
if ! wait_windows "$pid" 0; then
    echo "gui_figures: Kelvra showed no window" >&2
    exit 1
fi
sleep 1
main=$(xdotool search --onlyvisible --pid "$pid" --name ' [0-9]+\.[0-9]+$' | head -n 1)
# No window manager runs under Xvfb: give the main window the keyboard directly.
xdotool windowfocus --sync "$main"
# Network menu (Alt+N), "Add Transformer" (A): seven times from the three units of a start.
for _ in $(seq 7); do
    xdotool key --clearmodifiers alt+n
    sleep 0.3
    xdotool key a
    sleep 0.5
done
# An eighth add must be refused with a warning box: proof that ten units are running.
windows=$(window_count "$pid")
xdotool key --clearmodifiers alt+n
sleep 0.3
xdotool key a
if ! wait_windows "$pid" "$windows"; then
    echo "gui_figures: no warning on an eleventh unit: ten units were not reached" >&2
    exit 1
fi
# Close the box: idle steps do not run while a modal box is open, so it must not stay.
sleep 0.5
xdotool key Escape
if ! wait_windows "$pid" "$((windows + 1))" fewer; then
    echo "gui_figures: the warning box did not close" >&2
    exit 1
fi
sleep 5 # the regulators' first steps after the adds
before=$(cpu_ticks "$pid")
start=$(date +%s.%N)
sleep "$idle_seconds"
after=$(cpu_ticks "$pid")
end=$(date +%s.%N)
if ! kill -0 "$pid" 2>/dev/null; then
    echo "gui_figures: Kelvra ended during the measurement" >&2
    exit 1
fi
awk -v b="$before" -v a="$after" -v s="$start" -v e="$end" -v hz="$ticks_per_second" \
    'BEGIN { printf "idle CPU, ten units, %.1f s: %.2f %% of one core (%d ticks of 1/%d s)\n",
             e - s, 100 * (a - b) / hz / (e - s), a - b, hz }'

# --- 1b. the same with the three windows of the View menu open ------------------------------
# View menu (Alt+V), then Trend (T), Events (E), Reasoning (R); the main window gets the
# keyboard back before each, since a new window may have taken it.
for key in t e r; do
    xdotool windowfocus --sync "$main"
    xdotool key --clearmodifiers alt+v
    sleep 0.3
    xdotool key "$key"
    sleep 0.5
done
for title in Trend Events 'Regulator reasoning'; do
    if ! xdotool search --onlyvisible --pid "$pid" --name "^$title\$" >/dev/null; then
        echo "gui_figures: the window $title did not open" >&2
        exit 1
    fi
done
sleep 3
before=$(cpu_ticks "$pid")
start=$(date +%s.%N)
sleep "$idle_seconds"
after=$(cpu_ticks "$pid")
end=$(date +%s.%N)
if ! kill -0 "$pid" 2>/dev/null; then
    echo "gui_figures: Kelvra ended during the measurement" >&2
    exit 1
fi
awk -v b="$before" -v a="$after" -v s="$start" -v e="$end" -v hz="$ticks_per_second" \
    'BEGIN { printf "idle CPU, ten units, trend, events and reasoning open, %.1f s: %.2f %% of one core (%d ticks of 1/%d s)\n",
             e - s, 100 * (a - b) / hz / (e - s), a - b, hz }'
kill "$pid"
wait "$pid" 2>/dev/null || true
trap - EXIT

# --- 2. process start to first frame with three units ----------------------------------------
figures=()
for _ in $(seq "$runs"); do
    ms=$(timeout 30 ./kelvra --report-first-frame 2>/dev/null | tail -n 1)
    if ! [[ "$ms" =~ ^[0-9]+$ ]]; then
        echo "gui_figures: --report-first-frame printed '$ms'" >&2
        exit 1
    fi
    figures+=("$ms")
done
sorted=$(printf '%s\n' "${figures[@]}" | sort -n)
median=$(awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }' <<<"$sorted")
echo "first frame, three units: median $median ms of $runs runs ($(echo $sorted | tr ' ' ','))"
