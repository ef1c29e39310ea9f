#!/usr/bin/env bash
# Both tools on the generated configuration of a 2,000-area hub (seed 1):
# the generator gives the same bytes every time and on every platform, and
# the tools, with and without their options, write the same bytes as when
# they still read their configuration a byte at a time (the sums below were
# taken then; Tolvane's time line is left out).
#
#   generated_configuration.sh MAKE_PREFS TOLVANE QUILLET [WRAPPER...]
#
# WRAPPER, when given, runs the three programs (an emulator such as wine).
set -u

# The programs by absolute path: the checks run in a folder of their own.
absolute() {
    printf '%s/%s\n' "$(cd "$(dirname "$1")" && pwd)" "$(basename "$1")"
}
make_prefs=$(absolute "$1")
tolvane=$(absolute "$2")
quillet=$(absolute "$3")
shift 3
wrapper=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/generated.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

sum_of() {
    sha256sum | cut -c1-64
}

# check NAME EXPECTED_SUM COMMAND...: the command's stdin is the file to sum.
check() {
    local name=$1 expected=$2
    shift 2
    local actual
    actual=$("$@" | sum_of)
    if [ "$actual" != "$expected" ]; then
        printf 'FAIL: %s: sum %s, expected %s\n' "$name" "$actual" "$expected"
        failures=$((failures + 1))
    fi
}

# run NAME TOOL ARGS...: the tool must print nothing and end with status 0.
run() {
    local name=$1 tool=$2
    shift 2
    local stdout status
    stdout=$("${wrapper[@]}" "$tool" "$@" </dev/null)
    status=$?
    if [ "$status" -ne 0 ] || [ -n "$stdout" ]; then
        printf 'FAIL: %s: status %s, output %s\n' "$name" "$status" "$stdout"
        failures=$((failures + 1))
    fi
}

run make_prefs "$make_prefs" 1 2000 hub.prefs
check "generated configuration" 2fb934659a8a8adc87382e98a057beb57dc460a11e56607b929854477c962f61 cat hub.prefs

run tolvane "$tolvane" hub.prefs areas.bbs
check tolvane c03ecb3dcecf858c975e55e2b2c4b39272d0ca18c438625e641e311ce9c5bc1f sed 2d areas.bbs
run "tolvane GROUP ab" "$tolvane" hub.prefs areas-ab.bbs GROUP ab
check "tolvane GROUP ab" b6682ce8746139da24ba218b44f8f73f4123debc958c70989678e33fdb13b930 sed 2d areas-ab.bbs

run quillet "$quillet" hub.prefs forwards
check quillet d9149083a332dc99467e39f8f2b5d1efd36267c9ac08af83ade8c9406ea32fe1 cat forwards
run "quillet GROUP AB NODESC" "$quillet" hub.prefs forwards-ab GROUP AB NODESC
check "quillet GROUP AB NODESC" 95571b00837e9b9e5ab1a442bb90bf970558994abf0efbf8805eb1afbe47b187 cat forwards-ab

[ "$failures" -eq 0 ]
