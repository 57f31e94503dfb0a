#!/bin/sh
# Fails when a C++ file of ours differs from what clang-format makes of it
# (the project's .clang-format); prints the places.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 -n 100 -P "$(nproc)" clang-format --dry-run --Werror
