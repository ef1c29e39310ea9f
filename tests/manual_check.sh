#!/usr/bin/env bash
# Checks the manual pages' two renderings, from their one source each: the
# Unix page (groff, as man shows it) and the Windows zip's plain text
# (cmake/windows_text.cmake, as the Windows build renders it). Each fails
# the check when it lacks a message of the page's DIAGNOSTICS (a message
# left inside one system's text, say); the Windows text also when it speaks
# of what a Windows sysop does not have (/dev, /usr, FIFOs, symbolic links,
# TZ, section numbers) or lacks its Windows examples, or when a placeholder
# would not show in plain text. The README gives every message too.
# Installs what it needs with apt-get when it is missing (tests/need.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

source tests/need.sh
need cmake "CMake" have cmake
need groff-base "groff" have groff
need_install

work=$(mktemp -d "${TMPDIR:-/tmp}/manual_check.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# A text on one line, its runs of blanks and line ends as one blank, so that
# a message the renderer wrapped or justified is still found.
flat() {
    tr -d '\r' < "$1" | tr -s ' \n' '  '
}

for tool in tolvane quillet; do
    page=man/$tool.1
    groff -man -Tascii -P-cbou -rHY=0 -ww "$page" > "$work/$tool.unix" 2> "$work/$tool.warnings"
    [ ! -s "$work/$tool.warnings" ] || fail "groff warns on $page: $(cat "$work/$tool.warnings")"
    cmake -DINPUT="$page" -DOUTPUT="$work/$tool.txt" -DGROFF="$(command -v groff)" \
        -P cmake/windows_text.cmake
    unix=$(flat "$work/$tool.unix")
    windows=$(flat "$work/$tool.txt")

    # The tags of DIAGNOSTICS, each placeholder (the italic word of .BI)
    # written <word>, as the Windows text and the README write it.
    messages=$(sed -n '/^\.SH DIAGNOSTICS/,/^\.S[HS] /{/^\.TP/{n;p}}' "$page" \
        | sed -e 's/^\.BI\{0,1\} //' -e 's/" \([a-z]*\) "/<\1>/g' -e 's/" \([a-z]*\)$/<\1>/' -e 's/"//g' -e 's/\\-/-/g')
    [ "$(wc -l <<< "$messages")" -ge 8 ] || fail "$page: only these messages found: $messages"
    while IFS= read -r message; do
        [[ $windows == *"$message"* ]] || fail "$tool.txt lacks the message \"$message\""
        bare=$(sed 's/<\([a-z]*\)>/\1/g' <<< "$message")
        [[ $unix == *"$bare"* ]] || fail "$page as man shows it lacks the message \"$bare\""
        [[ $(flat README.md) == *"$message"* ]] || fail "README.md lacks the message \"$message\""
    done <<< "$messages"

    for unix_only in /dev/ /usr/ FIFO symbolic ' TZ ' "$tool(1)" '(3)'; do
        [[ $windows != *"$unix_only"* ]] || fail "$tool.txt speaks of \"$unix_only\""
    done
    for windows_part in 'if errorlevel 10' 'C:\FIDO\' "$tool <velmar.prefs> " NUL; do
        [[ $windows == *"$windows_part"* ]] || fail "$tool.txt lacks \"$windows_part\""
    done
    [[ $unix == *"$tool velmar.prefs "* ]] || fail "$page: the SYNOPSIS does not name <velmar.prefs>"
    # The usage line the tool prints is the SYNOPSIS's first line.
    usage=$(sed -n 's/^ *"Usage: \(.*\)\\n",$/\1/p' "$tool/$tool.cpp")
    [ -n "$usage" ] || fail "no usage line found in $tool/$tool.cpp"
    [[ $windows == *" $usage "* ]] || fail "$tool.txt: the SYNOPSIS is not the usage line \"$usage\""
done
[ "$failed" -eq 0 ] || exit 1
echo "manual pages: every message in both renderings and the README, the Windows text for Windows"
