#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times `make test` from a fresh clone of each given commit, one after the other, without ccache:
#   scripts/measure_build.sh [-j JOBS] [-o OUT_DIR] COMMIT...
# Each commit is cloned into OUT_DIR/<short hash> and built there. For every commit the script
# prints the wall time and the CPU time (user + system, children included) of the whole
# `make test`, the summed time of the build steps by kind from ninja's log, and the test run's
# wall time. CPU sums stay meaningful on a machine that is busy with other work; wall times do
# not. Dependencies must be installed already (`make deps`), or their installation is timed too.
set -euo pipefail

jobs=$(nproc)
out=/tmp/kelvra-measure
while getopts "j:o:" opt; do
    case "$opt" in
        j) jobs=$OPTARG ;;
        o) out=$OPTARG ;;
        *) echo "usage: $0 [-j JOBS] [-o OUT_DIR] COMMIT..." >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -eq 0 ]; then
    echo "usage: $0 [-j JOBS] [-o OUT_DIR] COMMIT..." >&2
    exit 2
fi

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
mkdir -p "$out"
summary=()
for commit in "$@"; do
    hash=$(git -C "$repo" rev-parse --short "$commit^{commit}")
    tree="$out/$hash"
    rm -rf "$tree"
    git clone -q --no-checkout "$repo" "$tree"
    git -C "$tree" checkout -q "$hash"
    echo "== $commit ($hash) in $tree"
    # GNU time's own format: elapsed seconds, then user and system seconds of every child.
    (cd "$tree" && CCACHE_DISABLE=1 /usr/bin/time -f "%e %U %S" -o "$tree/time.txt" \
        make test JOBS="$jobs" >"$tree/make.log" 2>&1) || {
        echo "make test failed for $commit: see $tree/make.log" >&2
        tail -n 30 "$tree/make.log" >&2
    }
    read -r wall user sys < <(tail -n 1 "$tree/time.txt")
    # ninja's log: start and end in milliseconds, per output; the kind follows from the output.
    steps=$(awk -F'\t' '
        NR > 1 {
            ms = $2 - $1; out = $4
            if (out ~ /^bench\//) kind = "benchmarks"
            else if (out ~ /test|help_page/) kind = (out ~ /\.o$/) ? "test objects" : "test links, other"
            else kind = (out ~ /\.o$/) ? "product objects" : "product links, other"
            sum[kind] += ms; total += ms
        }
        END {
            for (k in sum) printf "    %-26s %8.1f s\n", k, sum[k] / 1000
            printf "    %-26s %8.1f s\n", "all build steps", total / 1000
        }' "$tree/build/.ninja_log")
    tests=$(grep -E "^Total Test time" "$tree/make.log" || true)
    echo "  wall ${wall} s, CPU $(awk "BEGIN { print $user + $sys }") s (user ${user} s, system ${sys} s)"
    echo "  summed build steps (ninja log):"
    echo "$steps"
    echo "  ${tests:-no test summary found}"
    echo "  $(grep -E "tests passed|tests failed" "$tree/make.log" | tail -n 1)"
    summary+=("$hash wall ${wall} s CPU $(awk "BEGIN { print $user + $sys }") s")
done
echo "== summary"
printf '  %s\n' "${summary[@]}"
