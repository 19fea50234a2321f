#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test. A leak,
# a bad access or undefined behaviour fails the test that caused it (undefined behaviour stops the
# program: the build does not recover from it).
#
#   tools/sanitize.sh            in build/sanitize
#   VELA_SANITIZE_BUILD=<dir>    elsewhere
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VELA_SANITIZE_BUILD:-build/sanitize}
jobs=$(nproc)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELA_SANITIZE=address,undefined >/dev/null
cmake --build "$build_dir" -j "$jobs"
# Test discovery runs the programs too; it needs the suppressions of outside libraries' leaks as the
# tests themselves have them.
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 900
