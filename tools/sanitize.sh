#!/usr/bin/env bash
# Builds everything with sanitizers and runs every test. A leak, a bad access, undefined behaviour
# or a data race fails the test that caused it (undefined behaviour stops the program: the build
# does not recover from it). A report in a program that a test starts fails the run, and is printed.
#
#   tools/sanitize.sh [address|thread] [gcc|clang]
#     address (the default): AddressSanitizer and UndefinedBehaviorSanitizer
#     thread:                ThreadSanitizer
#     gcc (the default) or clang: both are worth running, each compiler has checks of its own
#                                 (clang checks enum values, for one)
#   in build/sanitize-<mode>-<compiler>, or VELA_SANITIZE_BUILD=<dir>
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-address}
compiler=${2:-gcc}
case "$mode" in
  address) sanitizers=address,undefined ;;
  thread) sanitizers=thread ;;
  *) echo "sanitize: unknown mode $mode (address or thread)" >&2; exit 2 ;;
esac
case "$compiler" in
  gcc) cc=gcc cxx=g++ ;;
  clang) cc=clang cxx=clang++ ;;
  *) echo "sanitize: unknown compiler $compiler (gcc or clang)" >&2; exit 2 ;;
esac
build_dir=${VELA_SANITIZE_BUILD:-build/sanitize-$mode-$compiler}
jobs=${VELA_SANITIZE_JOBS:-$(nproc)}
CC=$cc CXX=$cxx cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELA_SANITIZE="$sanitizers" >/dev/null
cmake --build "$build_dir" -j "$jobs"
# Test discovery runs the programs too; it needs the suppressions of outside libraries' leaks as the
# tests themselves have them (and as quiet: the list of suppressed leaks is no report).
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
# A report fails the program's exit status, so the test that caused it fails; but a test that starts
# a program may not look at how it ended, so every process's reports are also kept in files, and any
# of them fails the run. GCC's UBSan, a library apart from its ASan, ignores log_path in a program
# that has both and still writes to the program's stderr; its report stops the program all the same.
reports=$(cd "$build_dir" && pwd)/reports
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1 log_path=$reports/ubsan"
export TSAN_OPTIONS="second_deadlock_stack=1 suppressions=$PWD/tools/tsan.supp log_path=$reports/tsan"
status=0
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 1800 || status=$?
if compgen -G "$reports/*" >/dev/null; then
  for report in "$reports"/*; do
    echo "==== $report"
    cat "$report"
  done
  echo "sanitize: $(cat "$reports"/* | grep -c '^SUMMARY: ' || true) reports, in $reports" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
