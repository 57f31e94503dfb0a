#!/bin/sh
# Installs, builds and runs every test: the tests side by side, then the
# benchmarks one at a time. Each stage says how long it took, and the
# slowest tests are listed at the end.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
started=$(date +%s)
stage() {
  now=$(date +%s)
  echo "== $1: $((now - started)) s"
  started=$now
}
sh "$root/scripts/install-deps.sh"
stage "install check"
# The build with its test databases and the shop-scale database takes about
# 10 GB: say so at the start when the disk has less, so a full disk is not
# mistaken for a fault of the code later on.
free_kb=$(df -Pk "$root" | awk 'NR == 2 { print $4 }')
if [ "${free_kb:-0}" -lt 12000000 ]; then
  echo "== warning: only $((free_kb / 1024)) MB free on the disk of $root; the build and tests need about 10 GB"
fi
sh "$root/scripts/build.sh" all
stage "build"
cd "$root/build"
# A test that hangs fails after 10 minutes instead of holding the run; the
# benchmark of many desks sets its own limit.
# Many tests wait on servers, desk processes and killed programs more than
# they compute: two a core keep the cores busy (a test checks results, never
# times, and the few that measure a wait run alone).
status=0
ctest --output-on-failure --parallel "$((2 * $(nproc)))" --timeout 600 -LE timing || status=1
stage "tests"
ctest --output-on-failure --timeout 600 -L timing || status=1
stage "benchmarks"
# CTest's record of each test's time: the slowest first.
if [ -f Testing/Temporary/CTestCostData.txt ]; then
  echo "== the slowest tests (seconds):"
  sed '/^---/,$d' Testing/Temporary/CTestCostData.txt | sort -k3 -g -r | head -n 20 |
    awk '{ printf "  %8.1f  %s\n", $3, $1 }'
fi
exit "$status"
