#!/usr/bin/env bash
# A run on a full disk: a tool writing over an old output on a file system
# of 512 KiB, from a configuration whose list does not fit, ends at once
# with "Failed to write", the system's reason and status 10, the old output
# as it was (its bytes and permissions) and nothing else left beside it;
# with standard error on the null device too, as a batch job sends it.
#
#   full_disk.sh TOOL MAKE_PREFS [WRAPPER...]
#
# The small file system is a tmpfs mounted for the test, which takes root;
# without, the test is skipped (status 77). WRAPPER, when given, runs the
# programs (wine). With E2E_CRLF_STDOUT=1 (a Windows build) standard output
# and error are read with CR LF as LF.
set -u

absolute() {
    printf '%s/%s\n' "$(cd "$(dirname "$1")" && pwd)" "$(basename "$1")"
}
tool=$(absolute "$1")
make_prefs=$(absolute "$2")
shift 2
wrapper=("$@")
name=$(basename "$tool" .exe)

work=$(mktemp -d "${TMPDIR:-/tmp}/full-disk.XXXXXX")
cleanup() {
    umount "$work/disk" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
mkdir disk
if ! mount -t tmpfs -o size=512k tmpfs disk 2> /dev/null; then
    echo "SKIP: no tmpfs can be mounted here (needs root)"
    exit 77
fi
failures=0
fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}
text_of() {
    if [ "${E2E_CRLF_STDOUT:-0}" = 1 ]; then
        sed 's/\r$//' "$1"
    else
        cat "$1"
    fi
}

# At once: well within 10 s, under valgrind within two minutes.
limit=10
[[ ${wrapper[0]:-} == *valgrind* ]] && limit=120
# 40,000 areas: 6.7 MB, whose lists (2.6 and 1.2 MB) fill the disk.
"${wrapper[@]}" "$make_prefs" 1 40000 velmar.prefs || { echo "make_prefs failed"; exit 1; }
for errors in file null; do
    printf 'old list\n' > disk/list
    chmod 640 disk/list
    start=$EPOCHREALTIME
    if [ "$errors" = file ]; then
        "${wrapper[@]}" "$tool" velmar.prefs disk/list > run.stdout 2> run.stderr
    else
        "${wrapper[@]}" "$tool" velmar.prefs disk/list > run.stdout 2> /dev/null
    fi
    status=$?
    took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
    [ "$status" = 10 ] || fail "standard error to $errors: status $status"
    awk -v t="$took" -v l="$limit" 'BEGIN { exit !(t < l) }' || fail "standard error to $errors: the run took $took s"
    [ "$(text_of run.stdout)" = "Failed to write disk/list" ] \
        || fail "standard error to $errors: the run printed: $(cat run.stdout)"
    if [ "$errors" = file ]; then
        [ "$(text_of run.stderr | tail -n 1)" = "$name: disk/list: No space left on device" ] \
            || fail "the reason: $(text_of run.stderr | tail -n 1)"
    fi
    [ "$(cat disk/list)" = "old list" ] || fail "standard error to $errors: the old list is gone"
    [ "$(stat -c %a disk/list)" = 640 ] || fail "standard error to $errors: the old list's permissions changed"
    [ "$(ls -A disk)" = list ] || fail "standard error to $errors: left beside the list: $(ls -A disk)"
done

[ "$failures" -eq 0 ]
