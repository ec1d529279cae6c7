#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every harness of a fuzzing build for a set time on a copy of its seed corpus.
#   tests/fuzz/run.sh BUILD_DIR SECONDS [HARNESS...]
# New corpus entries go into a scratch folder that is removed afterwards, never into the
# repository; a finding is kept in BUILD_DIR/fuzz-findings/<harness>/ with the harness's output
# and the command that reproduces it.
set -uo pipefail

build_dir=${1:?usage: run.sh BUILD_DIR SECONDS [HARNESS...]}
seconds=${2:?usage: run.sh BUILD_DIR SECONDS [HARNESS...]}
shift 2
source_dir=$(cd "$(dirname "$0")" && pwd)
build_dir=$(cd "$build_dir" && pwd)

if [ $# -gt 0 ]; then
    harnesses=("$@")
else
    mapfile -t harnesses < "$build_dir/tests/fuzz/fuzzers.txt"
fi

findings="$build_dir/fuzz-findings"
mkdir -p "$findings"
# In memory where the machine has it: the harnesses write and rename files thousands of times a
# second, and a disk file system that flushes a file renamed over another makes that crawl. A
# short path, too: the installer harness keeps its files below it and the script lines it runs
# have room for 255 characters only.
scratch_base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch_base=/dev/shm
fi
scratch=$(mktemp -d "$scratch_base/kelvra-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

passed=0
failed=0
failures=()
for harness in "${harnesses[@]}"; do
    [ -n "$harness" ] || continue
    binary="$build_dir/tests/fuzz/$harness"
    work="$scratch/$harness"
    rm -rf "${findings:?}/$harness"
    mkdir -p "$work/corpus" "$work/tmp" "$findings/$harness"
    cp -R "$source_dir/corpus/$harness/." "$work/corpus/"
    echo "=== $harness: ${seconds} s on $(ls "$work/corpus" | wc -l) seeds"
    options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$findings/$harness/")
    if [ -f "$source_dir/$harness.dict" ]; then
        options+=(-dict="$source_dir/$harness.dict")
    fi
    # TMPDIR keeps the files a harness writes inside the scratch folder.
    if (cd "$work" && TMPDIR="$work/tmp" "$binary" "${options[@]}" "$work/corpus" \
            > "$work/log" 2>&1); then
        passed=$((passed + 1))
        grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
            "$work/log" | sed 's/^/    /'
    else
        failed=$((failed + 1))
        failures+=("$harness")
        cp "$work/log" "$findings/$harness/log"
        tail -n 60 "$work/log"
        for artifact in "$findings/$harness"/{crash,leak,timeout,oom}-*; do
            [ -f "$artifact" ] && echo "    reproduce: $binary $artifact"
        done
    fi
done

if [ ${#failures[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failures[*]}"
fi
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
