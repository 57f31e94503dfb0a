#!/bin/sh
# Installs, builds and runs every test.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/install-deps.sh"
sh "$root/scripts/build.sh" all
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)"
