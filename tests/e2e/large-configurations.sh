#!/usr/bin/env bash
# Writes, in the working folder, configurations whose AREA lines stand far
# into the file, and .sums, the checksums of every file there, for a case's
# check to show that nothing was written over:
#   late.prefs    its first AREA line after 200 KiB of other lines
#   edge.prefs    its only AREA line ends with the first MiB's last byte
#   beyond.prefs  its first AREA line starts right after the first MiB
set -eu

# `size` bytes of comment lines, the last one cut short but ending in a LF.
comments() {
    yes '; a comment line of the tosser configuration, and no area of its own' | head -c "$(($1 - 1))"
    printf '\n'
}

mib=1048576
area='AREA FAR.ECHO 2:200/1 MSG C:\\far'
{ printf 'SYSOP "Sam Far"\n'; comments $((200 * 1024)); printf '%s\n' "$area"; } > late.prefs
{ comments $((mib - ${#area} - 1)); printf '%s\n' "$area"; } > edge.prefs
{ comments $mib; printf '%s\n' "$area"; } > beyond.prefs
if [ "$(wc -c < edge.prefs)" -ne $mib ] || [ "$(head -c $mib beyond.prefs | tail -c 1 | od -An -tx1 | tr -d ' ')" != 0a ]; then
    echo "large-configurations.sh: the files are not as meant" >&2
    exit 1
fi
sha256sum -- * > .sums
