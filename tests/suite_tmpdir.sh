# Sourced by a script that runs test suites: the tests get a temporary folder
# of the run's own, a new folder in the system's temporary folder, as TMPDIR.
# suite_tmpdir_check fails the run when a test left anything in it but the
# names it is given (the script's own work folder, say); the folder goes when
# the script ends (suite_tmpdir_remove, for a script with an EXIT trap of its
# own).
suite_tmpdir=$(mktemp -d "${TMPDIR:-/tmp}/velmar-tests.XXXXXX")
# Open to all as the system's own is: a package is built a second time by
# another user.
chmod 1777 "$suite_tmpdir"
export TMPDIR=$suite_tmpdir
suite_tmpdir_remove() {
    rm -rf "$suite_tmpdir"
}
trap suite_tmpdir_remove EXIT

suite_tmpdir_check() {
    local left name kept=()
    for name in "$@"; do
        kept+=(! -name "$name")
    done
    left=$(find "$suite_tmpdir" -mindepth 1 -maxdepth 1 "${kept[@]}" | head -n 10)
    if [ -n "$left" ]; then
        printf 'FAIL: the tests left files in the temporary folder:\n%s\n' "$left" >&2
        exit 1
    fi
}
