#!/usr/bin/env bash
# Runs one end-to-end case: the real tool binary in a fresh temporary folder,
# with a scrubbed environment, compared byte for byte with what the case
# expects.
#
#   run_case.sh CASE_DIR TOOL [WRAPPER...]
#
# WRAPPER, when given, runs the tool (an emulator such as wine, or
# valgrind). With E2E_CRLF_STDOUT=1 in the environment (a Windows build) the
# tool's standard output is read with CR LF as LF. With E2E_KEEP_DIR set, the
# working folder as the run left it (its standard output in .stdout, its exit
# status in .status, the header's time line as "; @TIME@") is kept in
# E2E_KEEP_DIR/TOOL/CASE (a table's row N in E2E_KEEP_DIR/TOOL/CASE/row-N),
# so two builds' runs can be compared whole.
# A case folder, under tests/e2e/TOOL/ or, run for both tools, under
# tests/e2e/both/, holds:
#   args      the arguments, one a line (an empty line is an empty argument)
#   fixtures  files of tests/e2e/fixtures/ the working folder gets before the
#             run, one a line: the name in the working folder, a blank, the
#             fixture's name
#   in/       files copied into the working folder before the run (after the
#             fixtures)
#   setup     a bash script run in the working folder before the tool
#   stdin     fed to the tool through a pipe (else standard input is empty)
#   stdin-file  the name of a file in the working folder that standard input
#             is redirected from, as a shell's < does (no pipe)
#   env       NAME=value lines, added to the environment of the tool and its
#             wrapper
#   stdout    the expected standard output (absent: none)
#   stderr    the expected standard error (absent: not compared, and shown),
#             with @TOOL@ standing for the tool's name; a Windows build takes
#             stderr-windows instead where a case has one (the system's
#             reasons are worded otherwise there)
#   status    the expected exit status (absent: 0)
#   out/      files the working folder must hold afterwards, byte for byte;
#             a line "; @TIME@" stands for the header's time line
#   unchanged names of files, given through in/ or fixtures, that the
#             working folder must hold afterwards exactly as they were given
#   absent    names that must not exist in the working folder afterwards
#   check     a bash script run in the working folder afterwards, for what
#             no fixed bytes can say; the case fails when it fails
#   rows      makes the case a table: one run per line, each in a fresh
#             working folder, with @ROW@ in args, stdout, stderr and absent
#             standing for the line
set -u
fixtures_dir=$(cd "$(dirname "$0")" && pwd)/fixtures

case_dir=$1
tool=$2
shift 2
wrapper=("$@")

failures=0
fail() {
    printf 'FAIL: %s%s\n' "${row:+[$row] }" "$*"
    failures=$((failures + 1))
}

# A case file with @ROW@ standing for the row's text; a case that is no
# table is used as it stands.
row=
rowed() {
    if [ -f "$case_dir/rows" ]; then
        local escaped
        escaped=$(printf '%s' "$row" | sed 's/[\\|&]/\\&/g')
        sed "s|@ROW@|$escaped|g" "$1"
    else
        cat "$1"
    fi
}

# Only what the tool or its wrapper needs comes through, and HOME is the
# working folder.
clean_vars=("PATH=$PATH" "LC_ALL=C" "TZ=UTC")
for name in WINEPREFIX WINEDEBUG WINEARCH WINEDLLOVERRIDES ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    if [ -n "${!name:-}" ]; then
        clean_vars+=("$name=${!name}")
    fi
done
case_vars=()
if [ -f "$case_dir/env" ]; then
    mapfile -t case_vars < "$case_dir/env"
fi

# The file a name of the working folder was given from: in/ before the
# fixtures, as in/ is copied last; nothing when neither gives it.
given_file() {
    local name fixture
    if [ -e "$case_dir/in/$1" ]; then
        printf '%s\n' "$case_dir/in/$1"
    elif [ -f "$case_dir/fixtures" ]; then
        while read -r name fixture; do
            if [ "$name" = "$1" ]; then
                printf '%s\n' "$fixtures_dir/$fixture"
                return
            fi
        done < "$case_dir/fixtures"
    fi
}

# Keeps the working folder of the run that just ended, when asked to; a run
# that cannot be kept fails, so that an empty or missing tree is never
# compared.
keep_run() {
    if [ -z "${E2E_KEEP_DIR:-}" ]; then
        return
    fi
    local keep
    keep="$E2E_KEEP_DIR/$(basename "$tool" .exe)/$(basename "$case_dir")"
    if [ -f "$case_dir/rows" ]; then
        keep="$keep/row-$row_number"
    fi
    rm -f "$work/.stdout.lf" "$work/.stdout.expected" "$work/.stderr.lf" "$work/.stderr.expected" "$work/.normalized"
    printf '%s\n' "$status" > "$work/.status"
    if ! { rm -rf "$keep" && mkdir -p "$keep" && cp -R "$work/." "$keep/"; }; then
        fail "the working folder could not be kept in $keep"
        return
    fi
    find "$keep" -type f -exec sed -E -i "2s/$time_line/; @TIME@/" {} +
}

# The time line is the runtime's text of the time: weekday, month, day
# (padded with a blank or, on Windows, a zero), time and year.
time_line='^; (Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}$'

work=
trap 'rm -rf "$work"' EXIT
run_once() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")
    clean_env=(env -i "${clean_vars[@]}" "HOME=$work" "${case_vars[@]}")
    if [ -f "$case_dir/fixtures" ]; then
        local name fixture
        while read -r name fixture; do
            if [ -n "$name" ] && ! cp "$fixtures_dir/$fixture" "$work/$name"; then
                fail "no fixture $fixture"
            fi
        done < "$case_dir/fixtures"
    fi
    if [ -d "$case_dir/in" ]; then
        cp -R "$case_dir/in/." "$work/"
    fi
    args=()
    if [ -f "$case_dir/args" ]; then
        mapfile -t args < <(rowed "$case_dir/args")
    fi

    (
        cd "$work" || exit 99
        if [ -f "$case_dir/setup" ]; then
            bash "$case_dir/setup" || exit 98
        fi
        if [ -f "$case_dir/stdin" ]; then
            cat "$case_dir/stdin" | "${clean_env[@]}" "${wrapper[@]}" "$tool" "${args[@]}" > "$work/.stdout" 2> "$work/.stderr"
        elif [ -f "$case_dir/stdin-file" ]; then
            "${clean_env[@]}" "${wrapper[@]}" "$tool" "${args[@]}" < "$(cat "$case_dir/stdin-file")" > "$work/.stdout" 2> "$work/.stderr"
        else
            "${clean_env[@]}" "${wrapper[@]}" "$tool" "${args[@]}" < /dev/null > "$work/.stdout" 2> "$work/.stderr"
        fi
    )
    status=$?

    expected_status=0
    if [ -f "$case_dir/status" ]; then
        expected_status=$(cat "$case_dir/status")
    fi
    if [ "$status" != "$expected_status" ]; then
        fail "exit status $status, expected $expected_status"
    fi

    # A Windows console program writes its standard output in text mode: CR LF.
    actual_stdout="$work/.stdout"
    if [ "${E2E_CRLF_STDOUT:-0}" = 1 ]; then
        sed 's/\r$//' "$work/.stdout" > "$work/.stdout.lf"
        actual_stdout="$work/.stdout.lf"
    fi
    expected_stdout="$work/.stdout.expected"
    : > "$expected_stdout"
    if [ -f "$case_dir/stdout" ]; then
        rowed "$case_dir/stdout" > "$expected_stdout"
    fi
    if ! cmp -s "$expected_stdout" "$actual_stdout"; then
        fail "standard output differs"
        diff <(od -An -c "$expected_stdout") <(od -An -c "$actual_stdout") | head -n 20
    fi

    # Standard error is text mode on Windows too.
    actual_stderr="$work/.stderr"
    if [ "${E2E_CRLF_STDOUT:-0}" = 1 ]; then
        sed 's/\r$//' "$work/.stderr" > "$work/.stderr.lf"
        actual_stderr="$work/.stderr.lf"
    fi
    stderr_case="$case_dir/stderr"
    if [ "${E2E_CRLF_STDOUT:-0}" = 1 ] && [ -f "$case_dir/stderr-windows" ]; then
        stderr_case="$case_dir/stderr-windows"
    fi
    if [ -f "$stderr_case" ]; then
        rowed "$stderr_case" | sed "s|@TOOL@|$(basename "$tool" .exe)|g" > "$work/.stderr.expected"
        if ! cmp -s "$work/.stderr.expected" "$actual_stderr"; then
            fail "standard error differs"
            diff "$work/.stderr.expected" "$actual_stderr" | head -n 20
        fi
    else
        cat "$actual_stderr" >&2
    fi

    if [ -d "$case_dir/out" ]; then
        while IFS= read -r -d '' expected; do
            name=${expected#"$case_dir/out/"}
            actual="$work/$name"
            if [ ! -f "$actual" ]; then
                fail "$name was not written"
                continue
            fi
            if [ "$(sed -n 2p "$expected")" = "; @TIME@" ]; then
                sed -E "2s/$time_line/; @TIME@/" "$actual" > "$work/.normalized"
                actual="$work/.normalized"
            fi
            if ! cmp -s "$expected" "$actual"; then
                fail "$name differs"
                diff <(od -An -c "$expected") <(od -An -c "$actual") | head -n 20
            fi
        done < <(find "$case_dir/out" -type f -print0)
    fi

    if [ -f "$case_dir/unchanged" ]; then
        local given
        while IFS= read -r name; do
            if [ -z "$name" ]; then
                continue
            fi
            given=$(given_file "$name")
            if [ -z "$given" ]; then
                fail "$name is not given through in/ or fixtures"
            elif ! cmp -s "$given" "$work/$name"; then
                fail "$name was changed"
            fi
        done < "$case_dir/unchanged"
    fi

    if [ -f "$case_dir/absent" ]; then
        while IFS= read -r name; do
            if [ -n "$name" ] && [ -e "$work/$name" ]; then
                fail "$name exists"
            fi
        done < <(rowed "$case_dir/absent")
    fi

    if [ -f "$case_dir/check" ]; then
        if ! (cd "$work" && bash "$case_dir/check"); then
            fail "check failed"
        fi
    fi
    keep_run
    rm -rf "$work"
}

if [ -f "$case_dir/rows" ]; then
    row_number=0
    while IFS= read -r row <&3; do
        row_number=$((row_number + 1))
        run_once
    done 3< "$case_dir/rows"
else
    run_once
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
exit 0
