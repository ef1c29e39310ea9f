#!/usr/bin/env bash
# Checks the tools as a sysop gets them: the manual pages render without a
# warning, `cmake --install` puts exactly the expected files under DESTDIR and
# the prefix and the installed programs work, and the Debian package (made by
# packaging/make_package.sh) is hardened, reproducible, carries the right
# metadata and the licence, passes a pedantic lintian without a tag,
# installs, works from /usr/bin, shows its manual pages and removes cleanly.
#
# Installs what it needs with apt-get when it is missing (tests/need.sh).
# Uses the native preset's build for the install check, and two package
# builds from copies of the sources in two folders. Installing the package
# needs root; run as another user, the check stops before that step and says
# so. A package of the same name already installed is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
package=velmar-tools

source tests/need.sh
need_build_tools
need googletest "GoogleTest" googletest_found
need groff-base "groff" have groff
need man-db "man" have man
need lintian "lintian" have lintian
need dpkg-dev "dpkg-buildflags and dpkg-shlibdeps" have dpkg-buildflags
need file "file, which dpkg-shlibdeps calls" have file
need git "git, to copy the sources for the second build" have git
need_install

work=$(mktemp -d "${TMPDIR:-/tmp}/package_check.XXXXXX")
installed_by_us=0
cleanup() {
    if [ "$installed_by_us" -eq 1 ]; then
        dpkg -P "$package" > /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    printf 'FAIL: %s\n' "$*"
    exit 1
}

# Runs a command and fails when it writes anything on standard error: groff
# and man report their warnings there and still exit 0.
quiet_stderr() {
    local errors
    errors=$("$@" 2>&1 > /dev/null) || fail "$* exited with status $?"
    if [ -n "$errors" ]; then
        printf '%s\n' "$errors"
        fail "$* gave warnings"
    fi
}

# The end-to-end cases run on the shipped example configuration.
run_example_cases() {
    local bin_dir=$1
    for tool in tolvane quillet; do
        bash tests/e2e/run_case.sh "$root/tests/e2e/$tool/shipped-example" "$bin_dir/$tool" \
            || fail "$bin_dir/$tool on examples/velmar.prefs"
    done
}

echo "== native build"
cmake --preset native -DTOOLS_WERROR=ON > /dev/null
cmake --build --preset native -j "$jobs"
build=build/native

echo "== manual pages"
for page in man/tolvane.1 man/quillet.1; do
    quiet_stderr groff -man -ww -z "$page"
    quiet_stderr env LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page"
    quiet_stderr env LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man -l "$build/$page.gz"
done

echo "== cmake --install into a staging folder"
prefix=/opt/velmar-check
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" > /dev/null
(cd "$stage$prefix" && find . -type f | sort) > "$work/staged.list"
cat > "$work/expected.list" <<EOF
./bin/quillet
./bin/tolvane
./share/doc/$package/README.md
./share/doc/$package/changelog.gz
./share/doc/$package/copyright
./share/doc/$package/examples/velmar.prefs
./share/man/man1/quillet.1.gz
./share/man/man1/tolvane.1.gz
EOF
if ! diff -u "$work/expected.list" "$work/staged.list"; then
    fail "cmake --install put other files under $prefix"
fi
if [ -n "$(cd "$stage" && find . -type f ! -path ".$prefix/*")" ]; then
    fail "cmake --install wrote outside the prefix"
fi
run_example_cases "$stage$prefix/bin"

# The package, built twice from the same sources in two folders of other
# names and depths, is the same file byte for byte: no date of the build and
# no path of either folder gets in.
echo "== Debian package, built twice"
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2> /dev/null || date +%s)
debs=()
for copy in "$work/one/src" "$work/second/source-tree"; do
    bash tests/copy_sources.sh "$copy"
    debs+=("$(bash "$copy/packaging/make_package.sh" "$copy/build/deb" -DTOOLS_WERROR=ON | tail -n 1)")
done
deb=${debs[0]}
[ -f "$deb" ] || fail "no package was made"
[ "$(basename "${debs[1]}")" = "$(basename "$deb")" ] || fail "the builds gave ${debs[*]}"
if ! cmp "$deb" "${debs[1]}"; then
    diffoscope --version > /dev/null 2>&1 && diffoscope "$deb" "${debs[1]}" | head -n 40
    fail "two builds of the package differ"
fi
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
[ "$(field Package)" = "$package" ] || fail "package name $(field Package)"
[ "$(field Section)" = comm ] || fail "section $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "maintainer $(field Maintainer)"
# dpkg-shlibdeps names the C library for a dynamically linked program.
if readelf -d "$build/tolvane" | grep -q NEEDED; then
    [[ "$(field Depends)" == *libc6* ]] || fail "dependencies not computed: $(field Depends)"
fi
[ "$(basename "$deb")" = "${package}_${version}_$(dpkg --print-architecture).deb" ] \
    || fail "file name $(basename "$deb")"

# The project's version reaches the package, Tolvane's header, the manual
# pages and the changelog; a stale one in any of them fails here.
"$build/tolvane" examples/velmar.prefs "$work/areas.bbs" > /dev/null
header_version=$(sed -n '1s/^; Generated by Tolvane //p' "$work/areas.bbs")
[ "$header_version" = "$version" ] || fail "Tolvane writes version $header_version, the package is $version"
for page in man/tolvane.1 man/quillet.1; do
    grep -q "^\.TH .* \"$package $version\" " "$page" || fail "$page does not name $package $version"
done
head -n 1 packaging/changelog | grep -q "^$package ($version) " \
    || fail "packaging/changelog does not begin with version $version"

# The package holds what cmake --install puts under its prefix.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/|./|' | sort > "$work/deb.list"
diff -u "$work/expected.list" "$work/deb.list" || fail "the package holds other files"

tags=$(lintian --pedantic -I "$deb" 2> /dev/null) || fail "lintian failed: $tags"
[ -z "$tags" ] || fail "lintian reports: $tags"

# Hardening, which lintian checks only in part: every program is a PIE with
# read-only relocations bound at start-up, calls the fortified functions and
# the stack protector, and holds no path of the folders it was built in.
mkdir -p "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
for tool in tolvane quillet; do
    binary=$work/unpacked/usr/bin/$tool
    header=$(readelf -h "$binary")
    segments=$(readelf -l "$binary")
    dynamic=$(readelf -d "$binary")
    symbols=$(readelf -W --dyn-syms "$binary")
    [[ $header =~ Type:\ +DYN ]] || fail "$tool is not a PIE"
    [[ $segments == *GNU_RELRO* ]] || fail "$tool has no read-only relocations"
    [[ $dynamic =~ FLAGS.*BIND_NOW ]] || fail "$tool is not bound at start-up"
    [[ $symbols == *__stack_chk_fail* ]] || fail "$tool has no stack protector"
    [[ $symbols =~ __[a-z]+_chk ]] || fail "$tool calls no fortified function"
    ! grep -Fq -e "$work" -e "$root" "$binary" || fail "$tool holds a path of its build"
done

# The copyright file holds the licence of LICENSE, word for word.
awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
    "$work/unpacked/usr/share/doc/$package/copyright" | sed -e 's/^ //' -e 's/^\.$//' > "$work/licence"
diff -u <(sed 1,4d LICENSE) "$work/licence" || fail "the copyright file's licence is not LICENSE"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)" packaging/copyright \
    || fail "packaging/copyright names other holders than LICENSE"

if [ "$(id -u)" -ne 0 ]; then
    echo "== installing the package needs root: skipped"
    exit 0
fi
if dpkg -s "$package" > /dev/null 2>&1; then
    fail "$package is installed already; remove it first"
fi

echo "== dpkg -i, run, dpkg -P"
# Minimal systems may exclude manual pages from every package; this one's
# are part of what is checked.
dpkg --path-include="/usr/share/man/man1/*" --path-include="/usr/share/doc/$package/*" \
    -i "$deb" > /dev/null
installed_by_us=1
[ "$(command -v tolvane)" = /usr/bin/tolvane ] || fail "tolvane is not /usr/bin/tolvane"
[ "$(command -v quillet)" = /usr/bin/quillet ] || fail "quillet is not /usr/bin/quillet"
run_example_cases /usr/bin
for tool in tolvane quillet; do
    [ "$(man -w "$tool")" = "/usr/share/man/man1/$tool.1.gz" ] || fail "man -w $tool: $(man -w "$tool" 2>&1)"
done
dpkg -P "$package" > /dev/null
installed_by_us=0
for path in /usr/bin/tolvane /usr/bin/quillet /usr/share/man/man1/tolvane.1.gz "/usr/share/doc/$package"; do
    [ ! -e "$path" ] || fail "$path is left after dpkg -P"
done
echo "== package checks passed: $(basename "$deb")"
