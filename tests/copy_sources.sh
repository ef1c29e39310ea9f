#!/usr/bin/env bash
# Copies the project's files, as git knows them (committed or new, not
# ignored, not deleted), into a new folder: a second source tree to build
# from, elsewhere. Outside a git work tree, everything but build/.
#
#   bash tests/copy_sources.sh FOLDER
set -euo pipefail
dest=$1
cd "$(dirname "$0")/.."
mkdir -p "$dest"
if ! git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    # Sources from an archive: everything but the build folder.
    tar --exclude=./build -cf - . | tar -x -C "$dest"
    exit 0
fi
git ls-files -z --cached --others --exclude-standard \
    | while IFS= read -r -d '' file; do
          [ -e "$file" ] && printf '%s\0' "$file"
      done \
    | tar --null -T - -cf - | tar -x -C "$dest"
