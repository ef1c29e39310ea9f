#!/usr/bin/env bash
# Runs a command in a terminal of its own, in a fresh temporary folder that
# is removed afterwards, and exits with its status:
#
#   in_terminal.sh COMMAND [ARGS...]
#
# For a Windows program under Wine that must have a console: Wine gives a
# console program started on a terminal a console on it. The terminal's
# text is UTF-8.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/terminal.XXXXXX")
trap 'rm -rf "$work"' EXIT
command=$(printf '%q ' "$@")
cd "$work" && LC_ALL=C.UTF-8 script --quiet --return --command "$command" /dev/null < /dev/null
