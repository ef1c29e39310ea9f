#!/usr/bin/env bash
# The check that the output is not the configuration, for paths of 250 to
# 400 bytes: the same path given twice is refused, and the configuration
# (1.1 MB of comments before its first AREA line, so that only this check
# can tell) is left as it was; a different output on such a path is
# written.
#
#   long_paths.sh TOOL [WRAPPER...]
#
# WRAPPER, when given, runs the tool (wine: the paths are then given with
# backslashes, as a Windows sysop types them). With E2E_CRLF_STDOUT=1 (a
# Windows build) standard output is read with CR LF as LF.
set -u

tool=$1
shift
wrapper=("$@")
separator=/
[ "${E2E_CRLF_STDOUT:-0}" = 1 ] && separator='\'

work=$(mktemp -d "${TMPDIR:-/tmp}/long-paths.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}
stdout_of() {
    if [ "${E2E_CRLF_STDOUT:-0}" = 1 ]; then
        sed 's/\r$//' "$1"
    else
        cat "$1"
    fi
}

awk 'BEGIN { for (i = 0; i < 18000; i++) print "; a comment of sixty bytes, no area line in it at all ......"
             print "SYSOP Sam"; print "AREA FIDO.TEST 2:200/100 MSG C:\\\\fido"; print "EXPORT 2:200/10" }' > prefs.txt

for length in 250 260 270 300 400; do
    # Folders of 49 letters and a separator, then the file's name, to
    # `length` bytes in all.
    path=
    while [ $((${#path} + 50 + 8)) -le "$length" ]; do
        path+=$(printf 'd%.0s' {1..49})$separator
    done
    rest=$((length - ${#path} - 6))
    path+=$(printf 'v%.0s' $(seq "$rest")).prefs
    [ ${#path} = "$length" ] || { fail "made a path of ${#path} bytes for $length"; continue; }
    folder=${path%"$separator"*}
    mkdir -p "${folder//\\//}"
    unix_path=${path//\\//}
    cp prefs.txt "$unix_path"
    "${wrapper[@]}" "$tool" "$path" "$path" > run.stdout 2> run.stderr
    status=$?
    [ "$status" = 10 ] || fail "$length bytes: status $status"
    [ "$(stdout_of run.stdout)" = "Failed to open $path for writing: it is the velmar.prefs file" ] \
        || fail "$length bytes: the run printed: $(stdout_of run.stdout | head -c 300)"
    cmp -s prefs.txt "$unix_path" || fail "$length bytes: the configuration was written over"
    # Another output beside it is written.
    other=${path%.prefs}.out
    "${wrapper[@]}" "$tool" "$path" "$other" > run.stdout 2> run.stderr
    status=$?
    [ "$status" = 0 ] || fail "$length bytes, another output: status $status: $(stdout_of run.stdout)"
    [ -s "${other//\\//}" ] || fail "$length bytes, another output: nothing written"
    rm -rf "${path%%"$separator"*}" "$unix_path" "${other//\\//}"
done

[ "$failures" -eq 0 ]
