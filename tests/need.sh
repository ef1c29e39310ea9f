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
    echo "Installing with apt-get: ${need_packages[*]}"
    for ((i = 0; i < count; i++)); do
        echo "  ${need_packages[$i]}: ${need_whats[$i]}"
    done
    # A package of another architecture (wine32:i386, libc6:arm64) needs
    # that architecture known to dpkg first.
    local arch
    for arch in $(printf '%s\n' "${need_packages[@]}" | sed -n 's/^[^:]*://p' | sort -u); do
        "${sudo[@]}" dpkg --add-architecture "$arch"
    done
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${need_packages[@]}"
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

# What the whole test suite adds: GoogleTest (built from Debian's sources),
# valgrind, and clang with libFuzzer, whose package is named after clang's
# version where it is a package of its own.
need_test_tools() {
    need_build_tools
    need googletest "GoogleTest" googletest_found
    need valgrind "valgrind" have valgrind
    need clang "clang" have clang++
    need_install
    local major
    major=$(clang++ -dumpversion | cut -d . -f 1)
    need "libclang-rt-$major-dev" "libFuzzer for clang $major" libfuzzer_links
}
googletest_found() {
    [ -e /usr/src/googletest/CMakeLists.txt ] || [ -e /usr/include/gtest/gtest.h ]
}
