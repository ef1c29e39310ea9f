#!/usr/bin/env bash
# Compares the tools of two builds on one generated configuration, side by
# side in one run:
#
#   bash bench/compare_builds.sh OLD_BUILD NEW_BUILD [AREAS]
#
# OLD_BUILD and NEW_BUILD are build folders holding `tolvane` and `quillet`
# (NEW_BUILD also `make_prefs`); AREAS defaults to 500000 (about 85 MB).
# ROUNDS (default 20) sets the timed runs per program, CORE (default the
# last) the core every run is pinned to, CALLGRIND=0 skips the instruction
# counts.
#
# The four programs are copied into one folder first, so both builds run from
# the same disk and path. The outputs must be byte for byte the same (but for
# Tolvane's time line). Then the runs alternate, old and new, tool by tool,
# on one pinned core and writing to /dev/null, and the fastest of each is
# printed: on a shared machine a median moves with the load, the fastest run
# much less. Instruction counts (callgrind, the whole process) do not move.
# OVER_OUTPUT=1 makes every run write over the list its build wrote before,
# as a sysop's run writes over the last areas.bbs, instead of to /dev/null;
# OUTPUT_DIR (default the copies' folder, build/compare) is the folder those
# lists are in: /dev/shm for the tools' own cost, a folder on a disk for
# what the disk adds.
# Every run's standard error goes to a file, as a sysop's 2>warnings.txt
# sends it, and the warnings of each build are counted. The generated
# configuration leaves some descriptions of several words unquoted, as hand
# edits do, and Quillet warns of each; QUOTED=1 quotes them all, for a
# configuration the tools find nothing to warn about.
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -ge 2 ] || { echo "usage: bash bench/compare_builds.sh OLD_BUILD NEW_BUILD [AREAS]" >&2; exit 2; }
old=$1
new=$2
areas=${3:-500000}
rounds=${ROUNDS:-20}
core=${CORE:-$(($(nproc) - 1))}

for tool in taskset valgrind /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "compare_builds: $tool is missing" >&2; exit 1; }
done

work=build/compare
mkdir -p "$work"
out_dir=${OUTPUT_DIR:-$work}
mkdir -p "$out_dir"
for tool in tolvane quillet; do
    cp "$old/$tool" "$work/old-$tool"
    cp "$new/$tool" "$work/new-$tool"
done
prefs=$work/prefs-1-$areas
if [ ! -f "$prefs" ]; then
    "$new/make_prefs" 1 "$areas" "$prefs.tmp"
    mv "$prefs.tmp" "$prefs"
fi
if [ "${QUOTED:-0}" = 1 ]; then
    if [ ! -f "$prefs-quoted" ]; then
        perl -pe 's/^([ \t]*description[ \t]+)([^"\s][^\r\n]*?)([ \t]*)(\r?)$/$1"$2"$3$4/i' "$prefs" > "$prefs-quoted.tmp"
        mv "$prefs-quoted.tmp" "$prefs-quoted"
    fi
    prefs=$prefs-quoted
fi
bytes=$(wc -c < "$prefs")

for tool in tolvane quillet; do
    for build in old new; do
        "$work/$build-$tool" "$prefs" "$out_dir/$build-$tool.out" >/dev/null 2> "$work/$build-$tool.err"
    done
    # Tolvane's second line is the time of the run; Quillet's output is
    # compared whole.
    skip=
    [ "$tool" = tolvane ] && skip=2d
    if ! cmp -s <(sed "$skip" "$out_dir/old-$tool.out") <(sed "$skip" "$out_dir/new-$tool.out"); then
        echo "compare_builds: the two builds' $tool write different bytes" >&2
        exit 1
    fi
    if [ "${OVER_OUTPUT:-0}" != 1 ]; then
        rm -f "$out_dir/old-$tool.out" "$out_dir/new-$tool.out"
    fi
done

# Where the timed runs write.
output_of() {
    if [ "${OVER_OUTPUT:-0}" = 1 ]; then
        echo "$out_dir/$1.out"
    else
        echo /dev/null
    fi
}

# fastest of the times on standard input
fastest() {
    sort -g | head -n 1
}

declare -A times
for ((round = 0; round < rounds; round++)); do
    for tool in tolvane quillet; do
        for build in old new; do
            # A new file each time: emptying the last one would be timed too.
            rm -f "$work/$build-$tool.err"
            start=$EPOCHREALTIME
            taskset -c "$core" "$work/$build-$tool" "$prefs" "$(output_of "$build-$tool")" >/dev/null \
                2> "$work/$build-$tool.err"
            end=$EPOCHREALTIME
            times[$build-$tool]+="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')"$'\n'
        done
    done
done

peak_kb() {
    /usr/bin/time -f '%M' -o "$work/time.txt" "$@" >/dev/null 2>/dev/null
    cat "$work/time.txt"
}

per_byte() {
    if [ "${CALLGRIND:-1}" = 0 ]; then
        echo -
        return
    fi
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" >/dev/null 2>&1
    awk -v b="$bytes" '/^(summary|totals):/ { printf "%.2f\n", $2 / b; exit }' "$work/callgrind.out"
}

printf 'configuration: %s (%s areas, %s bytes)\n' "$prefs" "$areas" "$bytes"
printf 'machine: %s cores, %s; runs pinned to core %s\n' "$(nproc)" \
    "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)" "$core"
printf '%s alternating runs each, output to %s\n\n' "$rounds" \
    "$([ "${OVER_OUTPUT:-0}" = 1 ] && echo "the list written before, in $out_dir" || echo /dev/null)"
printf '%-8s %-5s %10s %10s %10s %12s %10s\n' tool build "fastest s" "vs old" "peak KB" "instr/byte" warnings
for tool in tolvane quillet; do
    old_time=$(printf '%s' "${times[old-$tool]}" | fastest)
    for build in old new; do
        t=$(printf '%s' "${times[$build-$tool]}" | fastest)
        kb=$(peak_kb "$work/$build-$tool" "$prefs" "$(output_of "$build-$tool")")
        ipb=$(per_byte "$work/$build-$tool" "$prefs" "$(output_of "$build-$tool")")
        warnings=$(grep -c ': warning: ' "$work/$build-$tool.err" || true)
        awk -v n="$tool" -v b="$build" -v t="$t" -v o="$old_time" -v kb="$kb" -v ipb="$ipb" -v w="$warnings" \
            'BEGIN { printf "%-8s %-5s %10.4f %9.1f%% %10d %12s %10d\n", n, b, t, (t / o - 1) * 100, kb, ipb, w }'
    done
done
