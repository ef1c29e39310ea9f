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
need_googletest
need man-db "man" have man
need lintian "lintian" have lintian
need git "git, to copy the sources for the second build" have git
need_deb_tools
# The packages for ARM boards: their cross compilers, qemu-user to run what
# they hold, and what packaging/make_package.sh needs for each (their C and
# GCC runtime libraries among it), installed now since their packages are
# made side by side.
source tests/architectures.sh
ports=("${packaged_architectures[@]}")
for arch in "${ports[@]}"; do
    need_toolchain "cmake/${triple[$arch]}.toolchain.cmake"
    need_emulator "cmake/${triple[$arch]}.toolchain.cmake"
    need_deb_tools "$arch"
done
need_install
source tests/suite_tmpdir.sh

work=$(mktemp -d "$TMPDIR/package_check.XXXXXX")
installed_by_us=0
cleanup() {
    if [ "$installed_by_us" -eq 1 ]; then
        dpkg -P "$package" > /dev/null || true
    fi
    rm -rf "$work"
    suite_tmpdir_remove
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
# names and depths (as root, the second by another user with another
# umask), is the same file byte for byte: no date of the build, no path of
# either folder and nothing of the builder gets in.
echo "== Debian package, built twice"
deb=$(bash tests/package_twice.sh "$work/twice")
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

# lintian leaves files of its own in its temporary folder (mldbm-elf-*), so
# it gets one in the work folder.
mkdir -p "$work/lintian"
lint() {
    TMPDIR=$work/lintian lintian --pedantic -I "$1" 2> /dev/null
}
tags=$(lint "$deb") || fail "lintian failed: $tags"
[ -z "$tags" ] || fail "lintian reports: $tags"

# Hardening, which lintian checks only in part: every program of the
# package unpacked in FOLDER is a PIE with read-only relocations bound at
# start-up, calls the fortified functions and the stack protector, and holds
# no path of the folders it was built in.
check_hardening() {
    local folder=$1 tool binary header segments dynamic symbols
    for tool in tolvane quillet; do
        binary=$folder/usr/bin/$tool
        header=$(readelf -h "$binary")
        segments=$(readelf -l "$binary")
        dynamic=$(readelf -d "$binary")
        symbols=$(readelf -W --dyn-syms "$binary")
        [[ $header =~ Type:\ +DYN ]] || fail "$binary is not a PIE"
        [[ $segments == *GNU_RELRO* ]] || fail "$binary has no read-only relocations"
        [[ $dynamic =~ FLAGS.*BIND_NOW ]] || fail "$binary is not bound at start-up"
        [[ $symbols == *__stack_chk_fail* ]] || fail "$binary has no stack protector"
        [[ $symbols =~ __[a-z]+_chk@ ]] || fail "$binary calls no fortified function"
        ! grep -Fq -e "$work" -e "$root" "$binary" || fail "$binary holds a path of its build"
    done
}
mkdir -p "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
check_hardening "$work/unpacked"

# The copyright file holds the licence of LICENSE, word for word.
awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
    "$work/unpacked/usr/share/doc/$package/copyright" | sed -e 's/^ //' -e 's/^\.$//' > "$work/licence"
diff -u <(sed 1,4d LICENSE) "$work/licence" || fail "the copyright file's licence is not LICENSE"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)" packaging/copyright \
    || fail "packaging/copyright names other holders than LICENSE"

# The packages for ARM boards, made by the same script from cross builds
# (each twice, and the same bytes both times), hold what the machine's own
# holds, with the same fields but for the architecture and what
# dpkg-shlibdeps found: each dependency is the package of that architecture
# that holds a library the programs need, by its plain name, as a board
# installs it. Their programs are that architecture's, start with its dynamic
# loader, are hardened alike, pass a pedantic lintian, and run on the example
# under qemu-user as the tested programs do.
echo "== ${ports[*]} packages, each built twice"
declare -A maker
for arch in "${ports[@]}"; do
    bash tests/package_twice.sh "$work/twice-$arch" --toolchain "cmake/${triple[$arch]}.toolchain.cmake" \
        --arch "$arch" > "$work/$arch.log" 2>&1 &
    maker[$arch]=$!
done
control_fields() {
    dpkg-deb -I "$1" control | grep -Ev '^(Architecture|Depends|Installed-Size):'
}
file_list() {
    dpkg-deb -c "$1" | awk '{ print $1, $2, $6 }'
}
for arch in "${ports[@]}"; do
    wait "${maker[$arch]}" || { cat "$work/$arch.log"; fail "the $arch package"; }
    port_deb=$(tail -n 1 "$work/$arch.log")
    [ "$(basename "$port_deb")" = "${package}_${version}_$arch.deb" ] || fail "file name $(basename "$port_deb")"
    [ "$(dpkg-deb -f "$port_deb" Architecture)" = "$arch" ] || fail "$arch package: architecture $(dpkg-deb -f "$port_deb" Architecture)"
    diff -u <(control_fields "$deb") <(control_fields "$port_deb") || fail "$arch package: other fields"
    diff -u <(file_list "$deb") <(file_list "$port_deb") || fail "$arch package: other files"

    unpacked=$work/unpacked-$arch
    mkdir -p "$unpacked"
    dpkg-deb -x "$port_deb" "$unpacked"
    multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2> /dev/null)
    owners=()
    for tool in tolvane quillet; do
        binary=$unpacked/usr/bin/$tool
        header=$(readelf -h "$binary")
        [[ $header =~ Class:\ +${elf_class[$arch]} ]] && [[ $header =~ Machine:\ +${elf_machine[$arch]}$'\n' ]] \
            || fail "$arch package: $tool is not ${elf_class[$arch]} ${elf_machine[$arch]}"
        if [ "$arch" = armhf ]; then
            [[ $header == *"hard-float ABI"* ]] || fail "armhf package: $tool is not hard-float"
        fi
        [[ $(readelf -l "$binary") == *"interpreter: ${loader[$arch]}]"* ]] \
            || fail "$arch package: $tool does not start with ${loader[$arch]}"
        for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
            owner=
            for path in "/lib/$multiarch/$library" "/usr/lib/$multiarch/$library"; do
                owner=$(dpkg -S "$path" 2> /dev/null | cut -d : -f 1) && break
            done
            [ -n "$owner" ] || fail "$arch package: no package of $arch holds $library"
            owners+=("$owner")
        done
    done
    expected=$(printf '%s\n' "${owners[@]}" | sort -u)
    depends=$(dpkg-deb -f "$port_deb" Depends)
    named=$(printf '%s\n' "$depends" | tr ',' '\n' | sed -E 's/^ *([^ ]+) \(>= [0-9][^)]*\)$/\1/' | sort -u)
    [ "$named" = "$expected" ] || fail "$arch package: depends on $depends, its programs need $(echo $expected)"
    check_hardening "$unpacked"
    tags=$(lint "$port_deb") || fail "lintian failed on the $arch package: $tags"
    [ -z "$tags" ] || fail "lintian reports on the $arch package: $tags"
    # The emulator as the toolchain gives it, from the package's build.
    mapfile -t emulator < <(build_emulator "$(dirname "$(dirname "$port_deb")")")
    [ ${#emulator[@]} -gt 0 ] || fail "the $arch package's build has no emulator"
    for tool in tolvane quillet; do
        bash tests/e2e/run_case.sh "$root/tests/e2e/$tool/shipped-example" "$unpacked/usr/bin/$tool" \
            "${emulator[@]}" > /dev/null || fail "the $arch package's $tool on examples/velmar.prefs"
    done
    echo "$(basename "$port_deb"): Depends: $depends"
done

suite_tmpdir_check "$(basename "$work")"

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
suite_tmpdir_check "$(basename "$work")"
echo "== package checks passed: $(basename "$deb")"
