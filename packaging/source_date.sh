#!/usr/bin/env bash
# Prints the date a package of these sources carries, in seconds since 1970:
# SOURCE_DATE_EPOCH when it is set, else the time of the last commit, else
# (sources from an archive, without git) the date of the changelog's first
# entry. packaging/make_package.sh dates the package's files with it, and
# tests/package_twice.sh hands the same date to both of its builds.
#
#   bash packaging/source_date.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
elif git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git log -1 --format=%ct
else
    date -d "$(sed -n 's/^ -- .*>  //p' packaging/changelog | head -n 1)" +%s
fi
