#!/usr/bin/env bash
# Builds the two tools alone (the release preset, in build/release: no
# tests, no GoogleTest, no benchmarks), runs them on this folder's
# velmar.prefs and prints what they wrote. Installs CMake, Ninja and a C++
# compiler with apt-get when they are missing (tests/need.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

source tests/need.sh
need_build_tools
need_install

build=build/release
cmake --preset release > /dev/null
cmake --build --preset release --target tolvane quillet -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}"

for run in "tolvane examples/velmar.prefs $build/areas.bbs" \
           "quillet examples/velmar.prefs $build/forwards"; do
    read -r tool prefs output <<< "$run"
    "$build/$tool" "$prefs" "$output"
    echo
    echo "== $tool $prefs $output; $output holds:"
    cat "$output"
done
