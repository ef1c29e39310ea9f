# What a build or test script needs, found or installed. Sourced:
#
#   source tests/need.sh
#   need PACKAGE "WHAT IT IS" CHECK...    # PACKAGE is wanted unless CHECK succeeds
#   need_install                          # installs the wanted packages, or stops
#
# PACKAGE is the Debian (and Ubuntu) package that gives what CHECK looks for.
# need_install installs the wanted packages with apt-get, as root or through
# sudo, after saying which; then it checks again, and stops when a check
# still fails. Without apt-get it names what is missing and stops.

need_packages=()
need_whats=()
need_checks=()

need() {
    local package=$1 what=$2
    shift 2
    if ! "$@" > /dev/null 2>&1; then
        need_packages+=("$package")
        need_whats+=("$what")
        need_checks+=("$(printf '%q ' "$@")")
    fi
}

# Checks for need.
have() {
    command -v "$1"
}
have_file() {
    [ -e "$1" ]
}
cmake_at_least() {
    local version
    version=$(cmake --version | sed -n '1s/^cmake version \([0-9.]*\).*/\1/p')
    [ -n "$version" ] && [ "$(printf '%s\n' "$1" "$version" | sort -V | head -n 1)" = "$1" ]
}
package_installed() {
    [ "$(dpkg-query -W -f '${Status}' "$1" 2> /dev/null)" = "install ok installed" ]
}
libfuzzer_links() {
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' \
        | clang++ -fsanitize=fuzzer -x c++ - -o /dev/null
}

need_install() {
    local count=${#need_packages[@]} i
    [ "$count" -eq 0 ] && return 0
    if ! command -v apt-get > /dev/null; then
        echo "Missing, and no apt-get to install it with:" >&2
        for ((i = 0; i < count; i++)); do
            echo "  ${need_whats[$i]} (Debian's package ${need_packages[$i]})" >&2
        done
        echo "Install these, then run this again." >&2
        exit 1
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo > /dev/null; then
            echo "Missing: ${need_packages[*]}; installing them needs root (or sudo)." >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    # A package wanted for two things is named and installed once.
    local packages=() seen=" "
    for ((i = 0; i < count; i++)); do
        if [[ $seen != *" ${need_packages[$i]} "* ]]; then
            packages+=("${need_packages[$i]}")
            seen+="${need_packages[$i]} "
        fi
    done
    echo "Installing with apt-get: ${packages[*]}"
    seen=" "
    for ((i = 0; i < count; i++)); do
        if [[ $seen != *" ${need_packages[$i]}:${need_whats[$i]} "* ]]; then
            echo "  ${need_packages[$i]}: ${need_whats[$i]}"
            seen+="${need_packages[$i]}:${need_whats[$i]} "
        fi
    done
    # A package of another architecture (wine32:i386, libc6:arm64) needs
    # that architecture known to dpkg first.
    local arch
    for arch in $(printf '%s\n' "${packages[@]}" | sed -n 's/^[^:]*://p' | sort -u); do
        "${sudo[@]}" dpkg --add-architecture "$arch"
    done
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${packages[@]}"
    local failed=0
    for ((i = 0; i < count; i++)); do
        if ! eval "${need_checks[$i]}" > /dev/null 2>&1; then
            echo "Still missing after apt-get: ${need_whats[$i]}" >&2
            failed=1
        fi
    done
    need_packages=()
    need_whats=()
    need_checks=()
    [ "$failed" -eq 0 ] || exit 1
}

# What every build needs.
need_build_tools() {
    need cmake "CMake 3.20 or later" cmake_at_least 3.20
    need ninja-build "Ninja" have ninja
    need g++ "a C++17 compiler" have c++
}

# GoogleTest, built from Debian's sources by the presets with tests.
need_googletest() {
    need googletest "GoogleTest" googletest_found
}
googletest_found() {
    [ -e /usr/src/googletest/CMakeLists.txt ] || [ -e /usr/include/gtest/gtest.h ]
}

# What the whole native test suite adds: GoogleTest, valgrind and the fuzz
# tools.
need_test_tools() {
    need_build_tools
    need_googletest
    need valgrind "valgrind" have valgrind
    need_fuzz_tools
}

# clang with libFuzzer, whose package is named after clang's version where
# it is a package of its own (libclang-rt-14-dev on Debian 12,
# libclang-rt-19-dev on Debian 13): so clang comes first, then its runtime.
need_fuzz_tools() {
    need_build_tools
    need clang "clang" have clang++
    need_install
    local major
    major=$(clang++ -dumpversion | cut -d . -f 1)
    need "libclang-rt-$major-dev" "libFuzzer for clang $major" libfuzzer_links
}

# The compiler a toolchain file of cmake/ names: MinGW-w64 for Windows, a
# Debian cross compiler for another Linux.
need_toolchain() {
    local triple
    triple=$(sed -n 's/^set(\(MINGW\|CROSS\)_TRIPLE \([^)]*\))$/\2/p' "$1")
    case $triple in
        i686-w64-mingw32)
            need g++-mingw-w64-i686 "MinGW-w64 for 32-bit Windows" have i686-w64-mingw32-g++-posix ;;
        ?*-linux-*)
            need "g++-$triple" "the C++ cross compiler for $triple" have "$triple-g++" ;;
        *)
            echo "need.sh: $1 names no compiler this knows" >&2
            exit 1 ;;
    esac
}

# qemu-user, to run the programs of a cross build's toolchain file here.
need_emulator() {
    local qemu
    qemu=$(sed -n 's/^set(CROSS_QEMU \([^)]*\))$/\1/p' "$1")
    need qemu-user "qemu-user, to run $qemu programs" have "$qemu"
}

# Wine, to run the Windows build's programs and tests.
need_wine() {
    need wine "Wine" have wine
    need wine32:i386 "Wine's 32-bit half" package_installed wine32:i386
}

# What packaging/make_package.sh adds to a build: for the zip, zip; for a
# Debian package, dpkg-buildflags, dpkg-shlibdeps and the file program it
# calls, fakeroot for a builder who is not root (installed for root too, since
# tests/package_twice.sh builds a second time as another user, who cannot
# install it), and for a package of
# another architecture ARCH that architecture's C and GCC runtime libraries,
# whose symbols files dpkg-shlibdeps reads (installed beside the machine's
# own, never run). Both render or compress the manual pages (groff, gzip).
need_zip_tools() {
    need groff-base "groff, for the manual pages as text" have groff
    need zip "zip" have zip
}
need_deb_tools() {
    local arch=${1:-}
    need groff-base "groff" have groff
    need dpkg-dev "dpkg-buildflags and dpkg-shlibdeps" have dpkg-buildflags
    need file "file, which dpkg-shlibdeps calls" have file
    need fakeroot "fakeroot, for packages built by another user than root" have fakeroot
    if [ -n "$arch" ] && [ "$arch" != "$(dpkg --print-architecture)" ]; then
        local library
        for library in libc6 libgcc-s1; do
            need "$library:$arch" "$library of $arch, for dpkg-shlibdeps" package_installed "$library:$arch"
        done
    fi
}

# What the benchmarks add: the benchmark library for parse_bench, valgrind
# for the instruction counts, and /usr/bin/time for the peak memory.
need_bench_tools() {
    need_build_tools
    need libbenchmark-dev "Google Benchmark" have_file /usr/include/benchmark/benchmark.h
    need valgrind "valgrind" have valgrind
    need time "GNU time, /usr/bin/time" have_file /usr/bin/time
}

# Run as a script, it installs what the named runs need, for the commands
# of DEVELOPERS.md:
#
#   bash tests/need.sh WHAT...   # WHAT: build_tools, test_tools, fuzz_tools,
#                                # googletest, wine, zip_tools, bench_tools,
#                                # deb_tools[=ARCH], toolchain=FILE, emulator=FILE
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    cd "$(dirname "$0")/.."
    [ $# -gt 0 ] || { sed -n 's/^#   \(bash tests\/need.sh .*\)/usage: \1/p; s/^#  *\(# .*\)/       \1/p' "$0" | tail -n 3 >&2; exit 2; }
    for what in "$@"; do
        name=${what%%=*}
        case $name in
            build_tools | test_tools | fuzz_tools | googletest | wine | zip_tools | bench_tools | deb_tools)
                [ "$name" = "$what" ] || [ "$name" = deb_tools ] \
                    || { echo "need.sh: $name takes no value" >&2; exit 2; } ;;
            toolchain | emulator)
                [ "$name" != "$what" ] || { echo "need.sh: $name wants =FILE" >&2; exit 2; } ;;
            *) echo "need.sh: no such need: $what" >&2; exit 2 ;;
        esac
        if [ "$name" = "$what" ]; then
            "need_$name"
        else
            "need_$name" "${what#*=}"
        fi
    done
    need_install
fi
