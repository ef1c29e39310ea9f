#!/usr/bin/env bash
# Measures both tools on one generated configuration, in one run:
#
#   bash bench/run_bench.sh [SIZE]
#
# SIZE is hub (2,000 areas), large (500,000 areas, about 85 MB; the default),
# huge (1,500,000 areas) or a number of areas. SEED (default 1) picks the
# configuration, ROUNDS (default 11) the number of timed rounds, and
# CALLGRIND=0 skips the instruction counts. TOOLS_DIR times the tolvane and
# quillet of another folder instead of the ones built here (the programs of
# a package, say, to compare its build flags).
#
# Builds the release tools with the benchmark program in build/bench (warnings
# as errors), generates build/bench/prefs-SEED-AREAS once, then prints per
# tool: the median wall time against `wc -l` on the same file (the rounds are
# interleaved, after one warm-up round, so the file is in the cache and a busy
# moment hurts every command alike), MB/s, the peak resident memory, and the
# instructions per input byte that callgrind counts for the whole process.
# Wall times move with the machine's load; instruction counts do not.
set -euo pipefail
cd "$(dirname "$0")/.."

size=${1:-large}
case $size in
    hub) areas=2000 ;;
    large) areas=500000 ;;
    huge) areas=1500000 ;;
    *[!0-9]* | '') echo "usage: bash bench/run_bench.sh [hub|large|huge|AREAS]" >&2; exit 2 ;;
    *) areas=$size ;;
esac
seed=${SEED:-1}
rounds=${ROUNDS:-11}

for tool in valgrind /usr/bin/time wc; do
    command -v "$tool" >/dev/null || { echo "run_bench: $tool is missing" >&2; exit 1; }
done

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOOLS_WERROR=ON -DTOOLS_BENCH=ON -DTOOLS_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null

tools=${TOOLS_DIR:-$build}
prefs=$build/prefs-$seed-$areas
if [ ! -f "$prefs" ]; then
    "$build/make_prefs" "$seed" "$areas" "$prefs.tmp"
    mv "$prefs.tmp" "$prefs"
fi
bytes=$(wc -c < "$prefs")
out=$build/out
mkdir -p "$out"

names=(wc tolvane quillet)
outputs=("" "$out/areas.bbs" "$out/forwards")
commands=(
    "wc -l $prefs"
    "$tools/tolvane $prefs ${outputs[1]}"
    "$tools/quillet $prefs ${outputs[2]}"
)

for i in 1 2; do
    if ! ${commands[$i]} >/dev/null; then
        echo "run_bench: ${names[$i]} failed on $prefs" >&2
        exit 1
    fi
done

# Interleaved rounds; the first is the warm-up and is not counted. Each run
# writes a new output file, as a first run does: the old one is removed
# beforehand, outside the timing, or emptying it (tens of MB for Tolvane)
# would be counted against the tool.
declare -A times
for ((round = 0; round <= rounds; round++)); do
    for i in 0 1 2; do
        if [ -n "${outputs[$i]}" ]; then
            rm -f "${outputs[$i]}"
        fi
        start=$EPOCHREALTIME
        ${commands[$i]} >/dev/null
        end=$EPOCHREALTIME
        if [ "$round" -gt 0 ]; then
            times[$i]+="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }') "
        fi
    done
done

median() {
    tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END {
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

peak_kb() {
    /usr/bin/time -f '%M' -o "$out/time.txt" "$@" >/dev/null
    cat "$out/time.txt"
}

instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" "$@" >/dev/null 2>&1
    awk '/^(summary|totals):/ { print $2; exit }' "$out/callgrind.out"
}

wc_time=$(echo "${times[0]}" | median)
printf 'configuration: %s (seed %s, %s areas, %s bytes)\n' "$prefs" "$seed" "$areas" "$bytes"
printf 'tools: %s\n' "$tools"
printf 'machine: %s cores, %s\n' "$(nproc)" \
    "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
printf '%s rounds; wc -l median %.4f s\n\n' "$rounds" "$wc_time"
printf '%-8s %10s %9s %9s %10s %12s\n' tool "median s" "x wc -l" "MB/s" "peak KB" "instr/byte"
for i in 1 2; do
    t=$(echo "${times[$i]}" | median)
    kb=$(peak_kb ${commands[$i]})
    if [ "${CALLGRIND:-1}" = 0 ]; then
        per_byte=-
    else
        ir=$(instructions ${commands[$i]})
        per_byte=$(awk -v ir="$ir" -v b="$bytes" 'BEGIN { printf "%.2f", ir / b }')
    fi
    awk -v n="${names[$i]}" -v t="$t" -v w="$wc_time" -v b="$bytes" -v kb="$kb" -v ipb="$per_byte" \
        'BEGIN { printf "%-8s %10.4f %9.2f %9.1f %10d %12s\n", n, t, t / w, b / t / 1e6, kb, ipb }'
done
