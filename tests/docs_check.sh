#!/usr/bin/env bash
# Runs the shell commands of README.md and DEVELOPERS.md as a reader pasting
# them would: each document's blocks in order, from the clone's root, each
# block as one bash -e script. In a console block each "$ " line is a
# command, and the lines after it, up to the next, are what it must print
# (the header's time line of Tolvane aside). A block right after one of
# these comments is treated so:
#   <!-- check: skip REASON -->        not run
#   <!-- check: first-line REASON -->  only its first line is run
#   <!-- check: system -->             installs into the system or removes
#                                      from it: run only with
#                                      DOCS_CHECK_SYSTEM=1 (.ci/run, as root
#                                      on a throwaway machine)
#   <!-- check: lines-of FILE -->      not run: each of its lines is a line
#                                      of FILE (a path from the clone's
#                                      root), in FILE's order, so that a
#                                      sample shown of a file is the file's
# Blocks of other languages (plain, bat) are not commands. Files the
# commands leave in the clone outside what git ignores are removed at the
# end.
#
#   bash tests/docs_check.sh [DOCUMENT...]   # default: README.md DEVELOPERS.md
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
documents=("$@")
[ ${#documents[@]} -gt 0 ] || documents=(README.md DEVELOPERS.md)

work=$(mktemp -d "${TMPDIR:-/tmp}/docs_check.XXXXXX")
untracked() {
    if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        git ls-files -z --others --exclude-standard | tr '\0' '\n' | sort
    fi
}
untracked > "$work/before"
cleanup() {
    untracked | comm -13 "$work/before" - | while IFS= read -r file; do
        rm -f -- "$root/$file"
    done
    rm -rf "$work"
}
trap cleanup EXIT

failed=0
blocks=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# Tolvane's header line with the time of the run, in ctime's form.
mask_time() {
    sed -E 's/^; [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}$/; @TIME@/'
}

# lines_of WHERE SOURCE FILE: every line of FILE is one of SOURCE, in order.
lines_of() {
    local where=$1 source=$2 file=$3 missing
    echo "== $where: lines of $source"
    if [ ! -f "$root/$source" ]; then
        fail "$where: $source, whose lines the block shows, is no file"
        return 0
    fi
    if [ ! -s "$file" ]; then
        fail "$where: the block shows no line of $source"
        return 0
    fi
    # Walks SOURCE once, matching the block's lines in turn.
    if ! missing=$(awk 'NR == FNR { want[++n] = $0; next }
                        done < n && $0 == want[done + 1] { done++ }
                        END { if (done < n) { print want[done + 1]; exit 1 } }' "$file" "$root/$source"); then
        if grep -Fxq -- "$missing" "$root/$source"; then
            fail "$where: the line \"$missing\" stands in another order in $source"
        else
            fail "$where: the line \"$missing\" is no line of $source"
        fi
    fi
}

# run_block DOCUMENT LINE LANGUAGE DIRECTIVE FILE
run_block() {
    local document=$1 line=$2 language=$3 directive=$4 file=$5 where
    where="$document:$line"
    case $directive in
        lines-of\ *) blocks=$((blocks + 1)); lines_of "$where" "${directive#lines-of }" "$file"; return 0 ;;
        skip*) echo "== $where: skipped (${directive#skip })"; return 0 ;;
        system*)
            if [ "${DOCS_CHECK_SYSTEM:-0}" != 1 ]; then
                echo "== $where: changes the system, skipped (DOCS_CHECK_SYSTEM=1 runs it)"
                return 0
            fi ;;
        first-line*) head -n 1 "$file" > "$file.first" && mv "$file.first" "$file" ;;
    esac
    blocks=$((blocks + 1))
    if [ "$language" = sh ]; then
        echo "== $where"
        sed 's/^/   /' "$file"
        (cd "$root" && bash -e "$file" < /dev/null) || fail "$where: the block failed"
        return 0
    fi
    # console: "$ command" lines, each followed by its output.
    local number=0 text command=
    : > "$file.expected"
    while IFS= read -r text || [ -n "$text" ]; do
        if [[ $text == '$ '* ]]; then
            [ -z "$command" ] || console_command "$where" "$command" "$file" || return 0
            command=${text#\$ }
            : > "$file.expected"
        else
            printf '%s\n' "$text" >> "$file.expected"
        fi
    done < "$file"
    [ -z "$command" ] || console_command "$where" "$command" "$file" || true
}
console_command() {
    local where=$1 command=$2 file=$3
    echo "== $where: \$ $command"
    if ! (cd "$root" && bash -e -c "$command" < /dev/null) > "$file.actual" 2>&1; then
        cat "$file.actual" >&2
        fail "$where: \$ $command failed"
        return 1
    fi
    if ! diff -u <(mask_time < "$file.expected") <(mask_time < "$file.actual") >&2; then
        fail "$where: \$ $command printed other lines than the document shows"
        return 1
    fi
}

for document in "${documents[@]}"; do
    number=0 directive= language= start=0 block=
    while IFS= read -r text || [ -n "$text" ]; do
        number=$((number + 1))
        if [ -n "$language" ]; then
            if [ "$text" = '```' ]; then
                if [ "$language" = sh ] || [ "$language" = console ] \
                    || [[ $directive == lines-of\ * ]]; then
                    run_block "$document" "$start" "$language" "$directive" "$block"
                fi
                language= directive=
            else
                printf '%s\n' "$text" >> "$block"
            fi
        elif [[ $text =~ ^'<!-- check: '(.*)' -->'$ ]]; then
            directive=${BASH_REMATCH[1]}
        elif [[ $text =~ ^'```'[a-z]*$ ]]; then
            language=${text#\`\`\`}
            [ -n "$language" ] || language=plain
            start=$number
            block=$work/block-$(basename "$document")-$number
            : > "$block"
        elif [ -n "$text" ]; then
            # A directive stands right before its block, blank lines aside.
            directive=
        fi
    done < "$document"
    [ -z "$language" ] || fail "$document: a block is not closed"
done

[ "$failed" -eq 0 ] || exit 1
echo "docs: $blocks blocks of ${documents[*]} ran or matched as written"
