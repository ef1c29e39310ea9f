#!/usr/bin/env bash
# Builds and runs the whole test suite: the native build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer and under
# valgrind memcheck, the runs killed at random moments (tests/kill_runs.sh,
# a minute, so not in ctest's suite), then a short run of each fuzz target. Warnings are
# errors in every one of these builds. Installs what it needs with apt-get
# when it is missing (tests/need.sh). JOBS sets the parallel jobs (default:
# every core). The tests' temporary files go to a folder of the run's own,
# which must be empty after each suite.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

source tests/need.sh
need_test_tools
need_install
source tests/suite_tmpdir.sh

for preset in native sanitize memcheck; do
    echo "== $preset build and tests"
    cmake --preset "$preset" -DTOOLS_WERROR=ON
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
    suite_tmpdir_check
    if [ "$preset" = native ]; then
        echo "== runs killed at random moments"
        bash tests/kill_runs.sh build/native build/native/make_prefs
        suite_tmpdir_check
    fi
done
bash tests/run_fuzz.sh
