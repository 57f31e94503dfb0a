#!/bin/sh
# Installs, builds, creates the database when it is missing, and starts the
# program. The program folder is build/bin unless DERADO7RE_HOME names another.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/bin"
sh "$root/scripts/install-deps.sh"
# Only the program: the tests and benchmarks are test.sh's.
sh "$root/scripts/build.sh" program
home=${DERADO7RE_HOME:-$bin}
mkdir -p "$home"
if [ "$(cd "$home" && pwd -P)" != "$(cd "$bin" && pwd -P)" ]; then
  # The folder gets what the build puts beside the program. The shop's files
  # (templates, texts, lists, the folders lang, forms, sounds, docs) only when
  # missing: what the shop edited stays as it is.
  cmake -DSOURCE="$root/runtime" -DDESTINATION="$home" -P "$root/cmake/CopyMissing.cmake"
  # The program's own files made by the build (the manual "Инструкция" opens,
  # the scales' stand-in) follow the build: copied when missing or changed,
  # each under a temporary name first, so a stop leaves no half file.
  for file in docs/derado7re.pdf ScalesCommunications; do
    [ -f "$bin/$file" ] || continue
    if ! cmp -s "$bin/$file" "$home/$file"; then
      folder=$(dirname "$home/$file")
      part="$folder/.$(basename "$file").part"
      mkdir -p "$folder"
      cp -p "$bin/$file" "$part"
      mv -f "$part" "$home/$file"
    fi
  done
fi
sh "$root/scripts/create-db.sh" "$home"
DERADO7RE_HOME="$home" exec "$bin/derado7re" "$@"
