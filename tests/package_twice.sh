#!/usr/bin/env bash
# Builds a package twice with packaging/make_package.sh, from two copies of
# the sources in two folders of other names and depths under WORK, and fails
# unless the two packages are the same file byte for byte. Run as root, the
# second build runs as the user nobody with umask 077, so that neither the
# builder nor the umask may reach the package. Prints the first package's
# path.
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

options=()
while [ $# -gt 0 ]; do
    case $1 in
        --toolchain) options+=(--toolchain "$(realpath "$2")"); shift 2 ;;
        *) options+=("$1"); shift ;;
    esac
done

mkdir -p "$work"
work=$(realpath "$work")
first=$work/one/src
second=$work/second/source-tree
bash tests/copy_sources.sh "$first"
bash tests/copy_sources.sh "$second"

as_other=()
if [ "$(id -u)" -eq 0 ] && id nobody > /dev/null 2>&1; then
    chmod a+rx "$work" "$work/second"
    chown -R nobody "$second"
    as_other=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env HOME="$second")
fi

packages=()
packages+=("$(bash "$first/packaging/make_package.sh" "${options[@]}" "$first/build/package" \
    -DTOOLS_WERROR=ON | tail -n 1)")
packages+=("$(cd "$second" && umask 077 && "${as_other[@]}" bash packaging/make_package.sh \
    "${options[@]}" "$second/build/package" -DTOOLS_WERROR=ON | tail -n 1)")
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
