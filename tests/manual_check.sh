#!/usr/bin/env bash
# Checks the manual pages' two renderings, from their one source each: the
# Unix page (groff, as man shows it) and the Windows zip's plain text
# (cmake/windows_text.cmake, as the Windows build renders it). Each fails
# the check when it lacks a message of the page's DIAGNOSTICS (a message
# left inside one system's text, say); the Windows text also when it speaks
# of what a Windows sysop does not have (/dev, /usr, FIFOs, symbolic links,
# TZ, section numbers) or lacks its Windows examples, or when a placeholder
# would not show in plain text. The Windows README.txt, for sysops without
# man, gives every message. README.md gives a few and sends the reader to
# DIAGNOSTICS for the rest: each message and warning it quotes (a `...`
# span opening as a message or with "warning: ") must be one of a page's,
# its placeholders filled in.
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

# The tags of the .TP entries of a page's part (from the line matching START
# to the next .SH), each placeholder (the italic word of .BI) written
# <word>, as the Windows text and the READMEs write it.
tags() {
    sed -n "/$2/,/^\.SH /{/^\.TP/{n;p}}" "$1" \
        | sed -e 's/^\.BI\{0,1\} //' -e 's/" \([a-z]*\) "/<\1>/g' -e 's/" \([a-z]*\) \{0,1\}\([^"]*\)$/<\1>\2/' \
            -e 's/"//g' -e 's/\\-/-/g' -e 's/\\e/\\/g' -e "s/\\\\(aq/'/g"
}

# Whether TEXT is MESSAGE with each of its <word> placeholders filled in.
fills() {
    local text=$1 message=$2 piece
    local -a pieces=()
    while [[ $message =~ ^([^\<]*)\<[a-z]+\>(.*)$ ]]; do
        pieces+=("${BASH_REMATCH[1]}")
        message=${BASH_REMATCH[2]}
    done
    pieces+=("$message")
    [[ $text == "${pieces[0]}"* ]] || return 1
    text=${text#"${pieces[0]}"}
    [ ${#pieces[@]} -gt 1 ] || { [ -z "$text" ]; return; }
    for piece in "${pieces[@]:1:${#pieces[@]}-2}"; do
        [[ $text == *?"$piece"* ]] || return 1
        text=${text#*?"$piece"}
    done
    [[ $text == ?*"${pieces[${#pieces[@]}-1]}" ]]
}
readme_txt=$(flat packaging/windows/README.txt)
: > "$work/messages"
: > "$work/warnings"

for tool in tolvane quillet; do
    page=man/$tool.1
    groff -man -Tascii -P-cbou -rHY=0 -ww "$page" > "$work/$tool.unix" 2> "$work/$tool.warnings"
    [ ! -s "$work/$tool.warnings" ] || fail "groff warns on $page: $(cat "$work/$tool.warnings")"
    cmake -DINPUT="$page" -DOUTPUT="$work/$tool.txt" -DGROFF="$(command -v groff)" \
        -P cmake/windows_text.cmake
    unix=$(flat "$work/$tool.unix")
    windows=$(flat "$work/$tool.txt")

    # The messages of DIAGNOSTICS, up to its part on standard error.
    messages=$(sed -n '/^\.SH DIAGNOSTICS/,/^\.S[HS] /{/^\.TP/{n;p}}' "$page" | sed -e 's/^\.BI\{0,1\} //' \
        -e 's/" \([a-z]*\) "/<\1>/g' -e 's/" \([a-z]*\)$/<\1>/' -e 's/"//g' -e 's/\\-/-/g')
    [ "$(wc -l <<< "$messages")" -ge 8 ] || fail "$page: only these messages found: $messages"
    while IFS= read -r message; do
        [[ $windows == *"$message"* ]] || fail "$tool.txt lacks the message \"$message\""
        bare=$(sed 's/<\([a-z]*\)>/\1/g' <<< "$message")
        [[ $unix == *"$bare"* ]] || fail "$page as man shows it lacks the message \"$bare\""
        [[ $readme_txt == *"$message"* ]] || fail "packaging/windows/README.txt lacks the message \"$message\""
    done <<< "$messages"
    printf '%s\n' "$messages" >> "$work/messages"
    tags "$page" '^\.SS On standard error' >> "$work/warnings"

    for unix_only in /dev/ /usr/ FIFO symbolic ' TZ ' "$tool(1)" '(3)'; do
        [[ $windows != *"$unix_only"* ]] || fail "$tool.txt speaks of \"$unix_only\""
    done
    for windows_part in 'if errorlevel 10' 'C:\FIDO\' "$tool <velmar.prefs> " NUL; do
        [[ $windows == *"$windows_part"* ]] || fail "$tool.txt lacks \"$windows_part\""
    done
    [[ $unix == *"$tool velmar.prefs "* ]] || fail "$page: the SYNOPSIS does not name <velmar.prefs>"
    # The usage lines the tool prints are the SYNOPSIS's lines.
    usages=$(sed -n "s/^ *\"\\(Usage: \\|       \\)\\($tool .*\\)\\\\n\",\\{0,1\\}\$/\\2/p" "$tool/$tool.cpp")
    [ -n "$usages" ] || fail "no usage line found in $tool/$tool.cpp"
    while IFS= read -r usage; do
        [[ $windows == *" $usage "* ]] || fail "$tool.txt: the SYNOPSIS lacks the usage line \"$usage\""
    done <<< "$usages"
done

# What README.md quotes of the messages and warnings is what the pages say.
quoted=0
while IFS= read -r span; do
    case $span in
        'warning: '*) list=$work/warnings span=${span#warning: } ;;
        'Failed to '* | 'No '* | 'Unknown reader '* | 'Too many arguments'*) list=$work/messages ;;
        *) continue ;;
    esac
    quoted=$((quoted + 1))
    found=0
    while IFS= read -r message; do
        if fills "$span" "$message"; then
            found=1
            break
        fi
    done < "$list"
    [ "$found" -eq 1 ] || fail "README.md quotes \"$span\", which no manual page gives"
done < <(grep -o '`[^`]*`' README.md | tr -d '`')
[ "$quoted" -ge 3 ] || fail "README.md quotes $quoted of the messages, not the commonest three"
grep -q DIAGNOSTICS README.md || fail "README.md does not send the reader to DIAGNOSTICS for the other messages"

[ "$failed" -eq 0 ] || exit 1
echo "manual pages: every message in both renderings and README.txt, README.md's as the pages give them, the Windows text for Windows"
