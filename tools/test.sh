#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
# The lines this change touches follow .clang-format; nothing when the checkout is main itself.
tools/check-format.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/test -j "$jobs"
# The fuzz tree (clang) builds while the tests run, one job at the lowest priority: the X server tests
# run one at a time and leave a core mostly idle, and the tests take the cores first whenever they
# want them.
fuzz_log=build/fuzz-build.log
mkdir -p build
# The short fuzzing run at the end needs the targets built and their kept inputs replayed, not speed:
# -O0 compiles in a third less CPU than the default.
export VELA_FUZZ_OPTIMIZE=-O0
VELA_FUZZ_JOBS=1 nice -n 19 tools/fuzz.sh --build-only >"$fuzz_log" 2>&1 &
fuzz_build=$!
tests=0
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600 || tests=$?
wait "$fuzz_build" || { tail -n 60 "$fuzz_log"; echo "test: the fuzz tree's build failed; its output is in $fuzz_log"; exit 1; }
[[ $tests -eq 0 ]] || exit "$tests"
# A short fuzzing run of the document, Tunnel, alarm-file and recording parsers when clang is installed;
# the inputs it ever kept are replayed by the tests.
VELA_FUZZ_JOBS=$jobs tools/fuzz.sh 3
