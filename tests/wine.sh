#!/usr/bin/env bash
# Runs a Windows program under Wine, in a Wine prefix of the build's own:
#
#   wine.sh PREFIX PROGRAM [ARGS...]
#
# The prefix is made on first use, once: the first of the tests running in
# parallel makes it, the others wait on the lock. Wine's own diagnostics are
# off, so standard output and error carry only the program's. Wine keeps
# folders of its own in HOME, and links the prefix's user folders to it, so
# HOME is a folder beside the prefix, not the caller's (a test's working
# folder, say). Wine's server keeps its socket in a folder it makes in TMPDIR
# and never removes, and every run must find the one server of the prefix,
# so TMPDIR is a folder beside the prefix too.
set -u
prefix=$1
shift

export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all HOME="$prefix.home" TMPDIR="$prefix.tmp"
mkdir -p "$TMPDIR"

if [ ! -f "$prefix/.ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    exec 9> "$prefix.lock"
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
        # Console programs need neither the .NET nor the HTML engine, whose
        # installers would otherwise be offered while the prefix is made, nor
        # menu entries.
        mkdir -p "$HOME"
        if ! WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
                wineboot --init > "$prefix.log" 2>&1; then
            echo "wine.sh: could not make the Wine prefix $prefix (see $prefix.log)" >&2
            exit 125
        fi
        touch "$prefix/.ready"
    fi
    exec 9>&-
fi

# With WINE_DRIVE set to a drive and its colon (t:, say), the working folder
# is that drive's root for the run: a program started there sees a pattern
# such as /? match the names in the working folder, as at C:\ on Windows.
if [ -n "${WINE_DRIVE:-}" ]; then
    drive="$prefix/dosdevices/$WINE_DRIVE"
    ln -sfn "$PWD" "$drive"
    wine "$@"
    status=$?
    rm -f "$drive"
    exit "$status"
fi
exec wine "$@"
