#!/usr/bin/env bash
# Builds the 32-bit Windows programs with MinGW-w64 and runs the whole test
# suite on them under Wine: every unit test and every end-to-end case. The
# Wine prefix is made once, under build/windows, on the first run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

missing=()
command -v i686-w64-mingw32-g++-posix > /dev/null || missing+=(g++-mingw-w64-i686)
command -v wine > /dev/null || missing+=(wine wine32:i386)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing: ${missing[*]}. On Debian, as root:" >&2
    echo "  dpkg --add-architecture i386 && apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "== windows build and tests (under Wine)"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"
