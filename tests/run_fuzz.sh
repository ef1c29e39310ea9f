#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset, clang) and runs each for a short,
# fixed time, all at once, starting from the committed seed corpus. Fails on
# any finding; the input that found it is kept under build/fuzz/findings/.
#
#   FUZZ_SECONDS   how long each target runs (default 40)
#
# New inputs the fuzzer finds go to a scratch corpus under build/fuzz, not to
# the committed one. A longer campaign: see DEVELOPERS.md. Installs clang
# and libFuzzer with apt-get when they are missing (tests/need.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-40}
targets=(next_token_fuzz read_line_fuzz parse_args_fuzz tolvane_fuzz quillet_fuzz)

source tests/need.sh
need_fuzz_tools
need_install

echo "== fuzz build and a ${seconds}s run of each target"
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"

root=$PWD/build/fuzz
rm -rf "$root/findings" "$root/runs" "$root/tmp"
mkdir -p "$root/findings" "$root/runs" "$root/tmp"
# The targets' scratch folders, which a finding leaves behind.
export TMPDIR="$root/tmp"
pids=()
for target in "${targets[@]}"; do
    corpus="$root/runs/$target"
    mkdir -p "$corpus"
    cp fuzz/corpus/"$target"/* "$corpus"/
    # The whole runs mutate with the configuration's own words.
    dict=()
    case $target in
        tolvane_fuzz | quillet_fuzz) dict=(-dict=fuzz/whole_run.dict) ;;
    esac
    # 8 KB inputs reach lines longer than the 3999 bytes a line holds.
    "$root/$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
        -artifact_prefix="$root/findings/$target-" "$corpus" \
        > "$root/runs/$target.log" 2>&1 &
    pids+=($!)
done

# A crash, a leak, a hang past the timeout and running out of memory all
# end the fuzzer with a nonzero status and leave the input behind.
# The last line counts the targets: "N passed, N failed".
passed=0
failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    log="$root/runs/$target.log"
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "$target: ${runs:-?} runs, no finding"
        passed=$((passed + 1))
    else
        echo "FINDING: $target (log: $log)"
        grep -E -m 5 'invariant broken|ERROR:|runtime error|Test unit written' "$log" || tail -n 20 "$log"
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
