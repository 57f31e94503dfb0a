#!/bin/sh
# Installs, builds, creates the database when it is missing, and starts the
# program. The program folder is build/bin unless DERADO7RE_HOME names another.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/install-deps.sh"
# Only the program: the tests and benchmarks are test.sh's.
sh "$root/scripts/build.sh" program
home=${DERADO7RE_HOME:-$root/build/bin}
mkdir -p "$home"
if [ "$home" != "$root/build/bin" ]; then
  # Only what is missing: templates edited in the shop stay as they are.
  cmake -DSOURCE="$root/runtime" -DDESTINATION="$home" -P "$root/cmake/CopyMissing.cmake"
fi
sh "$root/scripts/create-db.sh" "$home"
DERADO7RE_HOME="$home" exec "$root/build/bin/derado7re" "$@"
