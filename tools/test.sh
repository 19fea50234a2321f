#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#
# The tests that start the program on an X server of their own (label x_server) are three chains
# (app/CMakeLists.txt), each running one test at a time; they mostly wait on the program's own
# clock (the site's alarms, the device-state poll, idle and video samples): they are the longest
# part of the run. So the program and the chains' test program are built first, the chains start,
# and the rest of the build, the other tests, the fuzz tree and the clang compile go on beside them
# at a lower priority, so that the program under test takes a core whenever it wants one.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
# The lines this change touches follow .clang-format; nothing when the checkout is main itself.
tools/check-format.sh
jobs=$(nproc)
build=build/test
# On a few cores the CPU decides the run's time, not how many units there are to share the cores:
# each test program and each library is compiled as one unit there, which saves a third of a test
# program's batches' time and a good part of a large library's.
unity_batch=16
[[ $jobs -le 4 ]] && unity_batch=0
# CI's clone (.ci/run) is built, tested once and thrown away: nobody steps through it, and a crash's
# backtrace is made from the unwind tables. Without line tables it compiles in a tenth less CPU; a
# developer's tree keeps them.
# The window system is compiled at -O1 there too: the tests that drive the program's windows spend
# most of their CPU in its unoptimised code (cmake/Vela.cmake, VELA_OPTIMIZED_LIBRARIES).
debug_info=-g
optimized=
if [[ -n ${VELA_CI_CLONE:-} ]]; then
  debug_info=-g0
  optimized=platform_ui
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=$debug_info \
  -DCMAKE_CXX_FLAGS_DEBUG=$debug_info -DVELA_UNITY_TEST_BATCH=$unity_batch \
  -DVELA_UNITY_LIBRARY_BATCH=$unity_batch -DVELA_OPTIMIZED_LIBRARIES=$optimized >/dev/null

# The background runs get process groups of their own (job control), so that a failure on the way
# stops them with everything they started. Not sessions of their own (setsid): the kernel schedules
# each session as a group of its own, where this script's nice values would not count.
chain=0 fuzz_build=0 clang_build=0
stop_background() {
  local group
  for group in "$chain" "$fuzz_build" "$clang_build"; do
    [[ $group -gt 0 ]] && kill -TERM -- "-$group" 2>/dev/null || true
  done
}
trap stop_background EXIT
elapsed() { printf '%d min %02d s' $((SECONDS / 60)) $((SECONDS % 60)); }

cmake --build "$build" -j "$jobs" --target OVS200 app_windows_tests
echo "test: the program and its X server tests built ($(elapsed))"

# The chains run from the test program's own folder of the build tree, so that their logs and
# timings (Testing/ there) are not the other run's. A slot for each chain.
chain_log=$build/x-server-tests.log
set -m
ctest --test-dir "$build/app" -L x_server -j 3 --no-tests=error --output-on-failure --timeout 600 >"$chain_log" 2>&1 &
chain=$!
echo "test: the X server tests run three at a time beside the rest; their output: $chain_log"

# The short fuzzing run at the end needs the targets built and their kept inputs replayed, not speed:
# -O0 compiles in a third less CPU than the default.
export VELA_FUZZ_OPTIMIZE=-O0
fuzz_log=build/fuzz-build.log
VELA_FUZZ_JOBS=1 nice -n 19 tools/fuzz.sh --build-only >"$fuzz_log" 2>&1 &
fuzz_build=$!

# The tree must build with clang too: each compiler refuses code the other takes (a structured
# binding captured by a lambda, a header precompiled with another visibility). Every source is
# compiled once more with clang, at -O0, as far as every error it can give and no further
# (-fsyntax-only: parsed, every template and virtual function it uses instantiated, the shared
# precompiled header it includes checked), which takes a good third less than making its object;
# nothing is linked (the link is the same for both compilers, and GCC's build links everything).
# The precompiled headers are made first, by the build itself. At the lowest priority it takes
# only what the rest leaves of the cores. The fuzz tree does not replace it: it builds a few
# libraries.
# A test program's batches are checked as one unit: most of what clang does for a batch is
# instantiating the test framework's templates, which a unit does once for all its batches (two
# fifths less for the program). A program's tests keep file-local names of their own, so its batches
# can share a unit; a library's files keep them apart only within a batch, so a library's batches
# are checked as they are built (a library as one unit where the build takes one). A unit that
# fails is checked again batch by batch, as the build compiles it, so that only an error the build
# would give fails the check.
clang_units() {
  awk '
    / -c [^ ]*\/Unity\/unity_[0-9]+_cxx\.cxx$/ && /vela_pch_test/ {
      source = $NF
      dir = source
      sub(/\/[^\/]*$/, "", dir)
      if (!(dir in count)) order[++dirs] = dir
      batch[dir, ++count[dir]] = $0
      name[dir, count[dir]] = substr(source, length(dir) + 2)
      next
    }
    { print }
    END {
      for (d = 1; d <= dirs; d++) {
        dir = order[d]
        if (count[dir] == 1) { print batch[dir, 1]; continue }
        unit = dir "/unity_all_cxx.cxx"
        printf "" >unit
        for (i = 1; i <= count[dir]; i++) printf "#include \"%s\"\n", name[dir, i] >>unit
        close(unit)
        whole = batch[dir, 1]
        sub(/ -c [^ ]*$/, " -c " unit, whole)
        line = whole " 2>/dev/null || { s=0;"
        for (i = 1; i <= count[dir]; i++) line = line " " batch[dir, i] " || s=1;"
        print line " exit $s; }"
      }
    }'
}
clang_log=build/clang-build.log
clang_tree=build/clang
# tools/deps.sh installs clang, so a missing one fails the run instead of skipping the compile.
{
  CC=clang CXX=clang++ cmake -S . -B "$clang_tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 \
    -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DVELA_UNITY_LIBRARY_BATCH=$unity_batch &&
    targets=$(ninja -C "$clang_tree" -t targets all) &&
    nice -n 19 ninja -C "$clang_tree" -j "$jobs" $(sed -n 's/^\(.*\.pch\): .*/\1/p' <<<"$targets") &&
    ninja -C "$clang_tree" -t commands -s $(sed -n 's/^\(.*\.o\): C\(XX\)\{0,1\}_COMPILER_.*/\1/p' <<<"$targets") |
    sed -n 's/ -o [^ ]*\.o / -fsyntax-only /p' | clang_units |
    (cd "$clang_tree" && nice -n 19 xargs -d '\n' -P "$jobs" -I{} sh -c '{}')
} >"$clang_log" 2>&1 </dev/null &
clang_build=$!
set +m

nice -n 10 cmake --build "$build" -j "$jobs"
echo "test: the build done ($(elapsed))"

# Many of the other tests wait as well (a program's start, a site's devices coming on line, a
# window's paint): with two slots a core they keep the cores busy.
tests=0
nice -n 5 ctest --test-dir "$build" -LE x_server --output-on-failure -j $((jobs * 2)) --timeout 600 || tests=$?
echo "test: the other tests done ($(elapsed))"

x_tests=0
wait "$chain" || x_tests=$?
chain=0
cat "$chain_log"
echo "test: the X server tests done ($(elapsed))"

fuzz_status=0
wait "$fuzz_build" || fuzz_status=$?
fuzz_build=0
if [[ $fuzz_status -ne 0 ]]; then
  tail -n 60 "$fuzz_log"
  echo "test: the fuzz tree's build failed; its output is in $fuzz_log"
  exit 1
fi
clang_status=0
if [[ $clang_build -gt 0 ]]; then
  wait "$clang_build" || clang_status=$?
  clang_build=0
fi
if [[ $clang_status -ne 0 ]]; then
  grep -E -A12 '^FAILED|error:' "$clang_log" | head -n 80
  echo "test: the tree does not compile with clang; the output is in $clang_log"
  exit 1
fi
echo "test: the clang compile done ($(elapsed))"
[[ $tests -eq 0 ]] || exit "$tests"
[[ $x_tests -eq 0 ]] || exit "$x_tests"
# A short fuzzing run of the document, Tunnel, alarm-file and recording parsers when clang is installed;
# the inputs it ever kept are replayed by the tests.
VELA_FUZZ_JOBS=$jobs tools/fuzz.sh 3
echo "test: all done ($(elapsed))"
