#!/usr/bin/env bash
# Builds the 32-bit Windows programs with MinGW-w64 and runs the whole test
# suite on them under Wine: every unit test and every end-to-end case; then
# checks the zip for Windows sysops. The Wine prefix is made once, under
# build/windows, on the first run. Installs what it needs with apt-get when
# it is missing (tests/need.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

source tests/need.sh
need_build_tools
need_googletest
need_toolchain cmake/mingw-i686.toolchain.cmake
need_wine
# The build renders the manual pages for the zip with groff when configured.
need_zip_tools
need bsdutils "script, which gives a program under Wine a console" have script
need git "git, to copy the sources for the second zip" have git
need_install
source tests/suite_tmpdir.sh

echo "== windows build and tests (under Wine)"
cmake --preset windows -DTOOLS_WERROR=ON
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"
suite_tmpdir_check

# The zip, built twice by the package script from the same sources in two
# folders of other names (as root, the second by another user with another
# umask), is the same file byte for byte. It holds what a
# Windows sysop needs, every text with CR LF line ends; its programs keep DEP
# and ASLR on, and run on its example as the tested programs do.
echo "== windows zip, built twice"
work=build/windows/zip-check
rm -rf "$work" && mkdir -p "$work"
work=$(realpath "$work")
zip=$(bash tests/package_twice.sh "$work/twice" --toolchain cmake/mingw-i686.toolchain.cmake)
[ "$(basename "$zip")" = velmar-tools-1.0-win32.zip ] || { echo "the package script made $zip" >&2; exit 1; }

fail() {
    echo "zip: $*" >&2
    exit 1
}
unpacked=$work/unpacked
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
folder=$unpacked/velmar-tools-1.0-win32
listing=$(cd "$unpacked" && find . -type f | sort)
expected=$(printf './velmar-tools-1.0-win32/%s\n' LICENSE.txt README.txt quillet.exe quillet.txt \
    tolvane.exe tolvane.txt velmar.prefs)
[ "$listing" = "$expected" ] || fail "unexpected contents:"$'\n'"$listing"

for text in LICENSE.txt README.txt quillet.txt tolvane.txt velmar.prefs; do
    file=$folder/$text
    lines=$(grep -c '' "$file")
    [ "$lines" -gt 0 ] && [ "$(grep -c $'\r$' "$file")" -eq "$lines" ] \
        && [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] \
        || fail "$text has a line that does not end in CR LF"
    ! grep -q $'[\b\e]' "$file" || fail "$text holds control characters"
done
cmp -s <(tr -d '\r' < "$folder/velmar.prefs") examples/velmar.prefs || fail "velmar.prefs is not the example"
cmp -s <(tr -d '\r' < "$folder/LICENSE.txt") LICENSE || fail "LICENSE.txt is not LICENSE"
for tool in tolvane quillet; do
    page=$(tr -d '\r' < "$folder/$tool.txt")
    for part in NAME SYNOPSIS DIAGNOSTICS "EXIT STATUS" COPYRIGHT "if errorlevel 10"; do
        [[ $page == *"$part"* ]] || fail "$tool.txt has no $part"
    done
done

# README.txt gives every message of both manual pages, and the exit statuses.
readme=$(tr -d '\r' < "$folder/README.txt")
messages=$(sed -n '/^\.SH DIAGNOSTICS/,/^\.S[HS] /{/^\.TP/{n;p}}' man/tolvane.1 man/quillet.1 \
    | sed -e 's/^\.BI\{0,1\} //' -e 's/" \([a-z]*\) "/<\1>/g' -e 's/" \([a-z]*\)$/<\1>/' -e 's/"//g' -e 's/\\-/-/g' \
    | sort -u)
[ -n "$messages" ] || fail "no messages found in the manual pages"
while IFS= read -r message; do
    [[ $readme == *"$message"* ]] || fail "README.txt does not give the message \"$message\""
done <<< "$messages"
for status in "Exit status 0" "Exit status 10"; do
    [[ $readme == *"$status"* ]] || fail "README.txt does not give \"$status\""
done

for tool in tolvane quillet; do
    header=$(i686-w64-mingw32-objdump -p "$folder/$tool.exe")
    [[ $header == *NX_COMPAT* ]] || fail "$tool.exe is not marked for DEP (NX compatible)"
    [[ $header == *DYNAMIC_BASE* ]] || fail "$tool.exe is not marked for ASLR (dynamic base)"
    [[ $(i686-w64-mingw32-objdump -h "$folder/$tool.exe") == *.reloc* ]] \
        || fail "$tool.exe has no relocations, so its base cannot move"
done

prefix="$PWD/build/windows/wineprefix"
for tool in tolvane quillet; do
    (cd "$folder" && bash "$root/tests/wine.sh" "$prefix" "$tool.exe" velmar.prefs "../$tool.zipped") \
        > /dev/null || fail "the zipped $tool.exe failed on the zipped example"
    bash tests/wine.sh "$prefix" "build/windows/$tool.exe" \
        examples/velmar.prefs "$unpacked/$tool.built" > /dev/null
    # Line 2 of Tolvane's output is the time of the run.
    cmp -s <(sed 2d "$unpacked/$tool.zipped") <(sed 2d "$unpacked/$tool.built") \
        || fail "the zipped $tool.exe writes other output than the tested one"
done

# README.txt's examples are what the zipped programs do, as the README's
# are checked: each of its commands (an indented line that opens with a
# tool's name, no usage line), run as written in a copy of the zip's folder,
# succeeds; each line it shows of standard error (an indented line that
# opens with a tool's name and a colon) is one that tool prints on
# tests/windows/readme-samples.prefs given as velmar.prefs; and the hint
# after a mistake in the arguments is the one the tool prints.
readme_run=$work/readme-run
cp -R "$folder" "$readme_run"
while IFS= read -r command; do
    read -r -a words <<< "$command"
    (cd "$readme_run" && bash "$root/tests/wine.sh" "$prefix" "${words[0]}.exe" "${words[@]:1}") > /dev/null \
        || fail "README.txt's command \"$command\" failed"
done < <(grep -E '^  (tolvane|quillet)( [^<|]*)?$' <<< "$readme" | sed 's/^  //')
samples=$work/readme-samples
mkdir -p "$samples"
cp tests/windows/readme-samples.prefs "$samples/velmar.prefs"
flat_readme=$(tr -s ' \n' '  ' <<< "$readme")
for tool in tolvane quillet; do
    (cd "$samples" && bash "$root/tests/wine.sh" "$prefix" "$folder/$tool.exe" velmar.prefs OUT.TXT) \
        2> "$samples/$tool.err" > /dev/null || true
    tr -d '\r' < "$samples/$tool.err" > "$samples/$tool.lines"
    while IFS= read -r sample; do
        grep -Fxq -- "$sample" "$samples/$tool.lines" \
            || fail "README.txt shows \"$sample\", which $tool.exe does not print on tests/windows/readme-samples.prefs"
    done < <(sed -n "s/^  \($tool:.*\)\$/\1/p" <<< "$readme")
    hint=$( (cd "$samples" && bash "$root/tests/wine.sh" "$prefix" "$folder/$tool.exe") 2>&1 > /dev/null | tr -d '\r' || true)
    [[ $hint == "Try '$tool --help' for more information." ]] || fail "$tool.exe gives the hint \"$hint\""
    [[ $tool == quillet || $flat_readme == *"$hint"* ]] || fail "README.txt does not give the hint \"$hint\""
done

# The zipped programs carry their manifest and version resource as the
# tested ones do: the project's version, the licence's copyright line, the
# manual page's NAME line as the description.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
for tool in tolvane quillet; do
    description="$(tr a-z A-Z <<< "${tool:0:1}")${tool:1} - $(sed -n "s/^$tool \\\\- //p" "man/$tool.1")"
    bash tests/wine.sh "$prefix" build/windows/resource_check.exe "$folder/$tool.exe" "$version" LICENSE \
        "$description" || fail "the zipped $tool.exe lacks its manifest or version resource"
done
# Wine's server folder in the system's temporary folder goes with it.
bash tests/wine.sh --stop "$prefix"
echo "zip: $zip"
