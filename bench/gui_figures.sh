#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the figures of the desktop program under a virtual X server (Xvfb). CPU is in percent
# of one core (utime + stime of all threads); wake-ups are the voluntary context switches of all
# threads per second (a thread that waited, for its timer, the X server or another thread, and
# was woken); the forced ones (preemptions) are printed apart, since they count how busy the
# machine is rather than the program.
#   1. idle CPU of Kelvra with ten units running, over IDLE_SECONDS;
#   1b. the same with the Trend, Events and Reasoning windows of the View menu open as well;
#   3. CPU and wake-ups at speed x50 with the main window alone (the three units of a fresh
#      start), the median of X50_RUNS spans of X50_SECONDS;
#   3b. the same with the three windows of the View menu open and bench/busy_timeline.cfg running
#      as a lesson (three units, the load changes every 4 s of simulated time);
#   2. the time from process start to the main window's first painted frame with the three
#      units of a fresh start, as the median of FIRST_FRAME_RUNS runs of --report-first-frame.
# Usage: bench/gui_figures.sh [BUILD_DIR]   (default: build in the source tree)
# Environment: IDLE_SECONDS (60), X50_SECONDS (10), X50_RUNS (5), FIRST_FRAME_RUNS (9),
#   FIGURES (the sections to run, of "idle x50 lesson first-frame"; all of them by default).
#
# Figures on the shared two-core build machine (load average 11-13 from other builds, so they
# vary; medians of 3-5 spans of 8 s). Before: one wake-up per instant, wide trend lines outlined
# and filled. After: one wake-up per 33 ms at most, wide lines drawn as segments.
#                                          before                     after
#   idle, ten units, three windows         0.83-0.95 %                0.76 %, 108 wake-ups/s
#   x50, main window alone                 7.5 %, 443 switches/s      2.2 %, 85 wake-ups/s
#   x50, three windows, busy lesson        40 %, 1563 switches/s      14 %, 573 wake-ups/s
# ("switches" counted preemptions too; 60-450 of the figures after are preemptions on top.)
# Then the trend, events and reasoning windows paced (PacedRepaint: at most every 66/100 ms while
# the clock runs fast, the last state at the end of the last batch); same machine, load average
# 7-9 then 3-7, two sittings each (medians of 3 and 5 spans of 8 s; idle over 30 s):
#                                          one frame each             paced
#   idle, ten units, three windows         0.76 % (above), 108/s      0.90 %, 89 wake-ups/s
#   x50, main window alone (unchanged)     2.16 %, 86 wake-ups/s      2.69 %, 91 wake-ups/s
#   x50, three windows, busy lesson        16.7 %, 581 wake-ups/s     8.7 % and 10.9 %, 333-369/s
# The main window alone is not touched by the pacing: its 2.16 against 2.69 % is the noise of
# the shared machine. Idle with the windows open stays above 0.6 %: not yet found where.
# Then a regulator's window painted only when its text, name or symbol changed, and the trend's
# labels laid out once (QStaticText) rather than at every frame; the same sitting for both
# columns, load average 10-12 (medians of 5 spans of 8 s; idle over 30 s):
#                                          before                     after
#   idle, ten units, main window alone     0.40 %, 11 wake-ups/s      0.26 %, 11 wake-ups/s
#   idle, ten units, three windows         0.76 %, 92 wake-ups/s      0.63 %, 98 wake-ups/s
#   x50, main window alone                 2.31 % and 2.56 %          1.71 % and 1.80 %
#   x50, three windows, busy lesson        10.45 %, 386 wake-ups/s    8.61 %, 358 wake-ups/s
# About 80 of the idle wake-ups a second with the windows open are the two threads of Qt's pool
# (QThreadPool::globalInstance) to which the raster engine hands slices of each translucent band
# polygon of the trend (TrendChart::drawBands) at every tick's repaint.
# Then the bands filled in strips of 48 rows (each fill stays on the painting thread), the
# trend's label widths kept between paints and the running time in the status line shown at
# the trend's 66 ms pace; the same sitting, old and new alternating, load average 6-9 (idle
# over 30 s, three runs each; x50 medians of 5 spans of 8 s, twice each, the lesson four times):
#                                          before                     after
#   idle, ten units, main window alone     0.30, 0.26, 0.23 %         0.27, 0.30, 0.26 %
#   idle, ten units, three windows         0.63, 0.53, 0.59 %,        0.53, 0.53, 0.46 %,
#                                          93-100 wake-ups/s          19-20 wake-ups/s
#   x50, main window alone                 1.95 (*) and 1.96 %, 91/s  1.46 and 1.48 %, 64-66/s
#   x50, three windows, busy lesson        9.48, 9.31, 8.34, 9.88 %   8.67, 9.59, 9.23, 8.95 %
#                                          338-395 wake-ups/s         321-413 wake-ups/s
# (*) another run of the script overlapped part of it. The lesson stays above 8 % (medians of
# the four: 9.4 before, 9.1 after, within the noise): the events log's cells (drawn and elided
# at each paced refresh) and the trend's lines are the larger parts of the last profile left.
# Then (callgrind of 60 s of the lesson: 8.04 G instructions before, 6.05 G after, 282 trend
# paints each) the events log painted from pictures of its cells kept between paints, the
# reasoning panel's texts laid out once (QStaticText) while its paints keep writing them, the
# trend's lines and band outlines without the points between two neighbours on one row or
# column (the same pixels: the windows' screenshots are the same bytes); and, apart, the trend
# repainted at the events and reasoning windows' 100 ms rather than 66 ms, since its lines cost
# by the pixel and stay the larger part. The same sitting, old and new alternating, load
# average 3-6 (x50 medians of 5 spans of 8 s; idle over 30 s):
#                                          before             three changes      and 100 ms
#   idle, ten units, main window alone     0.27 %             0.30 %             0.26 %
#   idle, ten units, three windows         0.56 %, 20/s       0.43 %, 20/s       0.50 %, 18/s
#   x50, main window alone                 1.34, 1.22, 1.34 % 1.47 %             1.34, 1.34 %
#   x50, three windows, busy lesson        7.95, 8.68, 8.00,  7.86, 7.43, 7.45,  6.28, 6.86,
#                                          7.78, 8.22, 8.40 % 7.25, 7.71 %       7.20 %
#                                          (median 8.1)       (median 7.45)      (median 6.86)
#                                          328-356 wake-ups/s 319-344/s          295-340/s
# The trend's lines are still its larger part (steep jumps of the lesson's voltages and taps,
# drawn pixel by pixel), then the main window's own repaints, the events tables' grid lines
# and the trend's axes.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
idle_seconds=${IDLE_SECONDS:-60}
runs=${FIRST_FRAME_RUNS:-9}
x50_seconds=${X50_SECONDS:-10}
x50_runs=${X50_RUNS:-5}
sections=${FIGURES:-idle x50 lesson first-frame}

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
    # The busy lesson is the only one in the Lessons menu, so that its first entry is it.
    rm -rf "$work/program/examples"
    mkdir "$work/program/examples"
    cp "$root/bench/busy_timeline.cfg" "$work/program/examples/"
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

# Context switches of each thread of a process: "TID VOLUNTARY FORCED" lines.
switches() {
    local task
    for task in /proc/"$1"/task/*; do
        awk -v tid="${task##*/}" '/^voluntary_ctxt_switches:/ { v = $2 }
            /^nonvoluntary_ctxt_switches:/ { f = $2 } END { print tid, v + 0, f + 0 }' \
            "$task/status" 2>/dev/null || true
    done
}

wants() {
    [[ " $sections " == *" $1 "* ]]
}

# Measures process PID for SECONDS and prints "CPU% WAKEUPS_PER_SECOND PREEMPTIONS_PER_SECOND".
measure() {
    local pid=$1 seconds=$2 b a sb sa s e
    b=$(cpu_ticks "$pid")
    sb=$(switches "$pid")
    s=$(date +%s.%N)
    sleep "$seconds"
    a=$(cpu_ticks "$pid")
    sa=$(switches "$pid")
    e=$(date +%s.%N)
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "gui_figures: Kelvra ended during the measurement" >&2
        exit 1
    fi
    # Only threads seen at both ends count: a short-lived worker that ended would take its
    # switches out of the sum.
    awk -v b="$b" -v a="$a" -v s="$s" -v e="$e" -v hz="$ticks_per_second" \
        'NR == FNR { v0[$1] = $2; f0[$1] = $3; next }
         ($1 in v0) { v += $2 - v0[$1]; f += $3 - f0[$1] }
         END { printf "%.2f %.0f %.0f\n", 100 * (a - b) / hz / (e - s), v / (e - s), f / (e - s) }' \
        <(echo "$sb") <(echo "$sa")
}

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Measures X50_RUNS spans of X50_SECONDS and prints the medians under the label given.
measure_runs() {
    local pid=$1 label=$2 cpus=() wakes=() forced=() line
    for _ in $(seq "$x50_runs"); do
        read -r -a line <<<"$(measure "$pid" "$x50_seconds")"
        cpus+=("${line[0]}")
        wakes+=("${line[1]}")
        forced+=("${line[2]}")
    done
    echo "$label: median $(median "${cpus[@]}") % of one core, $(median "${wakes[@]}")" \
        "wake-ups/s ($(median "${forced[@]}") preemptions/s) of $x50_runs spans of $x50_seconds s" \
        "(CPU $(echo "${cpus[@]}" | tr ' ' ','); wake-ups $(echo "${wakes[@]}" | tr ' ' ','))"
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

# Starts Kelvra, waits for its main window and gives it the keyboard; sets pid and main.
start_kelvra() {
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
}

stop_kelvra() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    trap - EXIT
}

# View menu (Alt+V), then Trend (T), Events (E), Reasoning (R); the main window gets the
# keyboard back before each, since a new window may have taken it.
open_views() {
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
    xdotool windowfocus --sync "$main"
}

# Faster (F9) four times: x1, x2, x5, x10, x50.
speed_x50() {
    xdotool windowfocus --sync "$main"
    for _ in 1 2 3 4; do
        xdotool key F9
        sleep 0.2
    done
}

if wants idle; then
    # --- 1. idle CPU with ten units ----------------------------------------------------------
    start_kelvra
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
    read -r -a line <<<"$(measure "$pid" "$idle_seconds")"
    echo "idle, ten units, $idle_seconds s: ${line[0]} % of one core, ${line[1]} wake-ups/s"

    # --- 1b. the same with the three windows of the View menu open --------------------------
    open_views
    sleep 3
    read -r -a line <<<"$(measure "$pid" "$idle_seconds")"
    echo "idle, ten units, trend, events and reasoning open, $idle_seconds s:" \
        "${line[0]} % of one core, ${line[1]} wake-ups/s"
    stop_kelvra
fi

if wants x50; then
    # --- 3. speed x50, the main window alone --------------------------------------------------
    start_kelvra
    speed_x50
    sleep 3
    measure_runs "$pid" "x50, three units, main window alone"
    stop_kelvra
fi

if wants lesson; then
    # --- 3b. speed x50, three windows open, a lesson changing the load every 4 s ---------------
    start_kelvra
    # Lessons menu (Alt+L), its only entry.
    xdotool key --clearmodifiers alt+l
    sleep 0.3
    xdotool key Return
    sleep 1
    # Alt+S names both the Simulation menu and the pane's Start: the first press only moves
    # the focus to the button, which Space then presses.
    xdotool key --clearmodifiers alt+s
    sleep 0.3
    xdotool key space
    sleep 0.3
    open_views
    speed_x50
    sleep 3
    measure_runs "$pid" "x50, busy lesson, trend, events and reasoning open"
    if [ -n "${GUI_FIGURES_SHOT:-}" ]; then
        import -window root "$GUI_FIGURES_SHOT"
    fi
    stop_kelvra
fi

if wants first-frame; then
    # --- 2. process start to first frame with three units ------------------------------------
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
fi
