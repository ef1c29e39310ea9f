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

# The zip holds the two programs and the README, and what it holds runs on
# the example as the build tree's programs do.
echo "== windows zip"
(cd build/windows && cpack -G ZIP > /dev/null)
zip=build/windows/velmar-tools-1.0-win32.zip
unpacked=build/windows/zip-check
rm -rf "$unpacked" && mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "../$(basename "$zip")")
listing=$(cd "$unpacked" && find . -type f | sort)
expected=$'./velmar-tools-1.0-win32/README.md\n./velmar-tools-1.0-win32/quillet.exe\n./velmar-tools-1.0-win32/tolvane.exe'
if [ "$listing" != "$expected" ]; then
    echo "unexpected zip contents:" >&2
    echo "$listing" >&2
    exit 1
fi
prefix="$PWD/build/windows/wineprefix"
for tool in tolvane quillet; do
    bash tests/wine.sh "$prefix" "$unpacked/velmar-tools-1.0-win32/$tool.exe" \
        examples/velmar.prefs "$unpacked/$tool.zipped" > /dev/null
    bash tests/wine.sh "$prefix" "build/windows/$tool.exe" \
        examples/velmar.prefs "$unpacked/$tool.built" > /dev/null
    # Line 2 of Tolvane's output is the time of the run.
    if ! cmp -s <(sed 2d "$unpacked/$tool.zipped") <(sed 2d "$unpacked/$tool.built"); then
        echo "the zipped $tool.exe writes other output than the built one" >&2
        exit 1
    fi
done
echo "zip: $zip"
