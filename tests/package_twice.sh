#!/usr/bin/env bash
# Builds a package twice with packaging/make_package.sh, from two copies of
# the sources in two folders of other names and depths, and fails unless the
# two packages are the same file byte for byte. The first copy is made under
# WORK, where its package stays; the second in a folder of its own in the
# temporary folder (TMPDIR, else /tmp), removed at the end: run as root, the
# second build runs as the user nobody with umask 077, so that neither the
# builder nor the umask may reach the package, and nobody may not enter WORK
# (a clone in root's home, say). Prints the first package's path.
#
#   bash tests/package_twice.sh WORK [--toolchain FILE] [--arch ARCH]
set -euo pipefail
work=$1
shift
cd "$(dirname "$0")/.."
# Both builds get the date of these sources: the copies have no git of
# their own.
SOURCE_DATE_EPOCH=$(bash packaging/source_date.sh)
export SOURCE_DATE_EPOCH

# A toolchain file of the sources is each copy's own, so that the other
# user reads it from the copy it builds.
toolchain=
options=()
while [ $# -gt 0 ]; do
    case $1 in
        --toolchain) toolchain=$(realpath --relative-base="$PWD" "$2"); shift 2 ;;
        *) options+=("$1"); shift ;;
    esac
done
toolchain_in() {
    case $toolchain in
        "") ;;
        /*) echo --toolchain "$toolchain" ;;
        *) echo --toolchain "$1/$toolchain" ;;
    esac
}

mkdir -p "$work"
work=$(realpath "$work")
other=$(mktemp -d "${TMPDIR:-/tmp}/package_twice.XXXXXX")
trap 'rm -rf "$other"' EXIT
first=$work/one/src
second=$other/second/source-tree
bash tests/copy_sources.sh "$first"
bash tests/copy_sources.sh "$second"

as_other=()
if [ "$(id -u)" -eq 0 ] && id nobody > /dev/null 2>&1; then
    chmod a+rx "$other" "$other/second"
    chown -R nobody "$second"
    as_other=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env HOME="$second")
    if ! "${as_other[@]}" test -w "$second"; then
        echo "package_twice.sh: the user nobody cannot enter $second: make TMPDIR a folder open to all" >&2
        exit 1
    fi
fi

packages=()
# shellcheck disable=SC2046 # the option and its file are two words
packages+=("$(bash "$first/packaging/make_package.sh" $(toolchain_in "$first") "${options[@]}" \
    "$first/build/package" -DTOOLS_WERROR=ON | tail -n 1)")
# shellcheck disable=SC2046
packages+=("$(cd "$second" && umask 077 && "${as_other[@]}" bash packaging/make_package.sh \
    $(toolchain_in "$second") "${options[@]}" "$second/build/package" -DTOOLS_WERROR=ON | tail -n 1)")
for package in "${packages[@]}"; do
    [ -f "$package" ] || { echo "package_twice.sh: no package was made" >&2; exit 1; }
done
if [ "$(basename "${packages[0]}")" != "$(basename "${packages[1]}")" ]; then
    echo "package_twice.sh: the builds made ${packages[*]}" >&2
    exit 1
fi
if ! cmp "${packages[@]}" >&2; then
    echo "package_twice.sh: two builds of $(basename "${packages[0]}") differ" >&2
    exit 1
fi
echo "${packages[0]}"
