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
# folder, say).
#
#   wine.sh --stop PREFIX
#
# stops the prefix's Wine server and removes the folder it kept its socket
# in (server-DEVICE-INODE of the prefix, in a wine-XXXXXX folder of the
# system's temporary folder), which Wine never removes.
set -u
if [ "${1:-}" = --stop ]; then
    prefix=$2
    [ -d "$prefix" ] || exit 0
    WINEPREFIX="$prefix" wineserver -k 2> /dev/null
    WINEPREFIX="$prefix" wineserver -w 2> /dev/null
    server=$(printf 'server-%s-%x' "$(stat -c %D "$prefix")" "$(stat -c %i "$prefix")")
    for folder in /tmp/wine-*/"$server"; do
        [ -d "$folder" ] || continue
        rm -rf "$folder"
        rmdir "$(dirname "$folder")" 2> /dev/null
    done
    exit 0
fi
prefix=$1
shift

export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all HOME="$prefix.home"
# Debian 13's Wine 10 does not start at all when TMPDIR is set, whatever
# folder it names; so Wine gets the system's temporary folder.
unset TMPDIR
# Wine 10 looks for a Wayland display in XDG_RUNTIME_DIR, and says so on
# standard error, in the tests' output, when the variable is not set (as
# for root in CI); an empty folder of the prefix's own keeps it quiet.
export XDG_RUNTIME_DIR="$prefix.runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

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
