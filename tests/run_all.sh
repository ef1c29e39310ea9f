#!/usr/bin/env bash
# Builds and runs the whole test suite: the native build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer and under
# valgrind memcheck, the runs killed at random moments (tests/kill_runs.sh,
# a minute, so not in ctest's suite), then a short run of each fuzz target. Warnings are
# errors in every one of these builds. Installs what it needs with apt-get
# when it is missing (tests/need.sh). JOBS sets the parallel jobs (default:
# every core). The tests' temporary files go to a folder of the run's own,
# which must be empty after each suite.
#
# A suite that fails does not stop the others. The last line is the verdict
# over all of them, "N passed, N failed", and the status is 1 when anything
# failed: each test ctest runs counts once (its own count of each preset),
# each fuzz target once, the check that a suite left nothing in the
# temporary folder once a suite, and a build that fails once (its tests then
# do not run).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

source tests/need.sh
need_test_tools
need_install
source tests/suite_tmpdir.sh

passed=0
failed=0
log=$(mktemp "$suite_tmpdir/run_all.XXXXXX")
# Adds the counts of a line "N passed, N failed" or of ctest's summary,
# "...% tests passed, F tests failed out of T", in the log; 1 when it found
# one.
add_counts() {
    local counts
    counts=$(sed -n -e 's/^\([0-9][0-9]*\) passed, \([0-9][0-9]*\) failed$/\1 \2/p' \
        -e 's/^[0-9]*% tests passed, \([0-9][0-9]*\) tests\{0,1\} failed out of \([0-9][0-9]*\)$/- \1 \2/p' "$log" | tail -n 1)
    [ -n "$counts" ] || return 1
    read -r first second third <<< "$counts"
    if [ "$first" = - ]; then
        passed=$((passed + third - second))
        failed=$((failed + second))
    else
        passed=$((passed + first))
        failed=$((failed + second))
    fi
}

for preset in native sanitize memcheck; do
    echo "== $preset build and tests"
    if cmake --preset "$preset" -DTOOLS_WERROR=ON && cmake --build --preset "$preset" -j "$jobs"; then
        ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log" || true
        add_counts || { echo "FAIL: ctest of $preset gave no count"; failed=$((failed + 1)); }
    else
        echo "FAIL: the $preset build"
        failed=$((failed + 1))
    fi
    # The folder is emptied after a failed check, so that the next suite is
    # judged on its own.
    if (suite_tmpdir_check "$(basename "$log")"); then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        find "$suite_tmpdir" -mindepth 1 -maxdepth 1 ! -name "$(basename "$log")" -exec rm -rf {} +
    fi
    # Runs killed at random moments leave the old output or the new one,
    # whole: one suite, counted once.
    if [ "$preset" = native ]; then
        echo "== runs killed at random moments"
        if bash tests/kill_runs.sh build/native build/native/make_prefs && (suite_tmpdir_check "$(basename "$log")"); then
            passed=$((passed + 1))
        else
            echo "FAIL: runs killed at random moments"
            failed=$((failed + 1))
        fi
    fi
done
: > "$log"
bash tests/run_fuzz.sh 2>&1 | tee "$log" || true
add_counts || { echo "FAIL: the fuzz run gave no count"; failed=$((failed + 1)); }
rm -f "$log"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
