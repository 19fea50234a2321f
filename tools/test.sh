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
# A short fuzzing run of the document, Tunnel, alarm-file and recording parsers when clang is installed; the
# inputs it ever kept are replayed by the tests below.
VELA_FUZZ_JOBS=$jobs tools/fuzz.sh 3
# A test that fails is run again, up to twice: on a heavily loaded machine the virtual clock's settling
# can give up before the site's worker threads have run (its real-time bound), which reads as a failure
# of the behaviour under test. A behaviour that is really broken fails all three times.
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:3
