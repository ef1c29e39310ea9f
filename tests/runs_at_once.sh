#!/usr/bin/env bash
# Runs that meet at one output: two runs of a tool on a 500,000-area
# configuration writing one file at once leave one whole list, the later
# run's, and both succeed; a run waits for another holder of its output
# and then writes, or after 10 seconds gives up and leaves the file as the
# holder left it.
#
#   runs_at_once.sh TOOL MAKE_PREFS HOLD_OUTPUT [WRAPPER...]
#
# WRAPPER, when given, runs the three programs (an emulator such as wine).
# With E2E_CRLF_STDOUT=1 (a Windows build) standard output is read with
# CR LF as LF.
set -u

absolute() {
    printf '%s/%s\n' "$(cd "$(dirname "$1")" && pwd)" "$(basename "$1")"
}
tool=$(absolute "$1")
make_prefs=$(absolute "$2")
hold_output=$(absolute "$3")
shift 3
wrapper=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/runs-at-once.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}

run() {
    "${wrapper[@]}" "$@"
}

# The list without Tolvane's time line, which differs from run to run.
list_of() {
    case $(basename "$tool") in
        tolvane*) sed 2d "$1" ;;
        *) cat "$1" ;;
    esac
}

stdout_of() {
    if [ "${E2E_CRLF_STDOUT:-0}" = 1 ]; then
        sed 's/\r$//' "$1"
    else
        cat "$1"
    fi
}

run "$make_prefs" 1 500000 velmar.prefs || { echo "make_prefs failed"; exit 1; }
# Two lists a run may write: every area, and group A's.
run "$tool" velmar.prefs all.list > /dev/null || fail "the run alone for all.list failed"
run "$tool" velmar.prefs group-a.list GROUP A > /dev/null || fail "the run alone for group-a.list failed"
if cmp -s <(list_of all.list) <(list_of group-a.list); then
    fail "the two lists are the same"
fi
# The runs that meet a holder read a small configuration, so that even a
# slow run (under valgrind, say) reaches its output while the holder has it.
head -n 2000 velmar.prefs > small.prefs
run "$tool" small.prefs small.list > /dev/null || fail "the run alone for small.list failed"

# Two runs at once, the second started while the first writes.
for round in 1 2 3; do
    rm -f out.list
    run "$tool" velmar.prefs out.list > first.stdout &
    first=$!
    run "$tool" velmar.prefs out.list GROUP A > second.stdout &
    second=$!
    wait "$first"
    first_status=$?
    wait "$second"
    second_status=$?
    [ "$first_status" = 0 ] && [ "$second_status" = 0 ] \
        || fail "round $round: the runs ended with $first_status and $second_status"
    if ! cmp -s <(list_of out.list) <(list_of all.list) && ! cmp -s <(list_of out.list) <(list_of group-a.list); then
        fail "round $round: the output is neither run's whole list ($(wc -c < out.list) bytes)"
    fi
done

# An output another holds for `seconds`: the run's status, message, and how
# long it took. The run reads the small configuration, and the longer hold
# outlasts the run's 10 s wait by more than a slow start.
held_run() {
    local seconds=$1
    rm -f out.list held.mark
    run "$hold_output" out.list "$seconds" held.mark &
    holder=$!
    for ((i = 0; i < 600; i++)); do
        [ -e held.mark ] && break
        sleep 0.05
    done
    [ -e held.mark ] || fail "the holder did not take out.list"
    local start=$EPOCHREALTIME
    run "$tool" small.prefs out.list > held.stdout
    status=$?
    took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
    wait "$holder"
}

held_run 1
[ "$status" = 0 ] || fail "held for 1 s: status $status"
awk -v t="$took" 'BEGIN { exit !(t >= 0.9) }' || fail "held for 1 s: the run took only $took s"
cmp -s <(list_of out.list) <(list_of small.list) || fail "held for 1 s: the output is not the run's list"

held_run 15
[ "$status" = 10 ] || fail "held for 15 s: status $status"
awk -v t="$took" 'BEGIN { exit !(t >= 9.9) }' || fail "held for 15 s: the run gave up after $took s"
[ "$(stdout_of held.stdout)" = "Failed to open out.list for writing: another run is writing it" ] \
    || fail "held for 15 s: the run printed: $(cat held.stdout)"
[ "$(cat out.list)" = "held by another run" ] || fail "held for 15 s: the holder's file was touched"

[ "$failures" -eq 0 ]
