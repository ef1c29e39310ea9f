#!/usr/bin/env bash
# Runs killed at random moments: each tool writes over an existing output
# from a configuration large enough to take about a second, and is killed
# (SIGKILL) at a moment drawn from the whole length of a run; after every
# kill the output must be, byte for byte, the old list or the new one, and
# nothing else may be left in the folder but, in the moment a new file has
# its name and has not yet replaced the output, that file, under the name
# the manual page gives for it.
#
#   kill_runs.sh TOOLS_FOLDER MAKE_PREFS [KILLS]
#
# TOOLS_FOLDER holds tolvane and quillet; KILLS (50 by default) is the
# number of kills of each tool.
set -u

absolute() {
    printf '%s/%s\n' "$(cd "$(dirname "$1")" && pwd)" "$(basename "$1")"
}
tools=$(cd "$1" && pwd)
make_prefs=$(absolute "$2")
kills=${3:-50}

work=$(mktemp -d "${TMPDIR:-/tmp}/kill-runs.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}

# 1,500,000 areas: some 255 MB, which Tolvane reads twice in about a second.
"$make_prefs" 1 1500000 velmar.prefs || { echo "make_prefs failed"; exit 1; }
mkdir out

# The list without Tolvane's time line, which differs from run to run.
list_of() {
    case $tool in
        tolvane) sed 2d "$1" ;;
        *) cat "$1" ;;
    esac
}

for tool in tolvane quillet; do
    # The old list is group A's, the new one every area's.
    "$tools/$tool" velmar.prefs old.list GROUP A > /dev/null 2>&1 || fail "$tool: the run for the old list failed"
    start=$EPOCHREALTIME
    "$tools/$tool" velmar.prefs new.list > /dev/null 2>&1 || fail "$tool: the run for the new list failed"
    # The kills are spread over the run's length and 30 % more, so that
    # some fall after the replacement.
    length_us=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1300000 }')
    list_of old.list > old.plain
    list_of new.list > new.plain
    cmp -s old.plain new.plain && fail "$tool: the old and the new list are the same"
    chmod 640 old.list
    olds=0 news=0 leftovers=0
    for ((kill = 1; kill <= kills; kill++)); do
        cp -p old.list out/list
        at_us=$((RANDOM * 32768 + RANDOM))
        at_us=$((at_us % length_us))
        "$tools/$tool" velmar.prefs out/list > /dev/null 2>&1 &
        run=$!
        sleep "$(awk -v u="$at_us" 'BEGIN { printf "%.6f", u / 1000000 }')"
        kill -KILL "$run" 2> /dev/null
        wait "$run" 2> /dev/null
        list_of out/list > out.plain
        if cmp -s out.plain old.plain; then
            olds=$((olds + 1))
            [ "$(stat -c %a out/list)" = 640 ] || fail "$tool, kill $kill: the old list lost its permissions"
        elif cmp -s out.plain new.plain; then
            news=$((news + 1))
        else
            fail "$tool, kill $kill at ${at_us} us: the output is neither list ($(wc -c < out/list) bytes)"
        fi
        for left in out/*; do
            [ "$left" = out/list ] && continue
            case $left in
                out/list.$tool-"$run".tmp) leftovers=$((leftovers + 1)) ;;
                *) fail "$tool, kill $kill: $left was left" ;;
            esac
            rm -f "$left"
        done
    done
    echo "$tool: $kills kills over ${length_us} us: $olds left the old list, $news the new one;" \
        "$leftovers left the new file under its name"
    [ "$olds" -gt 0 ] && [ "$news" -gt 0 ] || fail "$tool: the kills did not fall on both sides of the replacement"
done

[ "$failures" -eq 0 ]
