#!/bin/sh
# Configures and builds into build/ (the program in build/bin).
#   build.sh program   the program and the files beside it, nothing else
#   build.sh all       everything: the program, the tests and the benchmarks
# run.sh and test.sh share build/, so the options are given every time: an
# OFF left in the cache by one must not hold for the other.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-all}" in
  program)
    options="-DDERADO7RE_BUILD_TESTS=OFF -DDERADO7RE_BUILD_BENCH=OFF"
    target="--target derado7re"
    ;;
  all)
    options="-DDERADO7RE_BUILD_TESTS=ON -DDERADO7RE_BUILD_BENCH=ON"
    target=""
    ;;
  *)
    echo "usage: build.sh [program|all]" >&2
    exit 2
    ;;
esac
# CI sets DERADO7RE_WARNINGS_AS_ERRORS=ON; given every time, like the rest.
options="$options -DDERADO7RE_WARNINGS_AS_ERRORS=${DERADO7RE_WARNINGS_AS_ERRORS:-OFF}"
# shellcheck disable=SC2086
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $options
# Ninja builds in parallel by itself; CMAKE_BUILD_PARALLEL_LEVEL limits it.
# shellcheck disable=SC2086
cmake --build "$root/build" $target
