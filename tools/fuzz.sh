#!/usr/bin/env bash
# Fuzzes the document loaders, the Tunnel parser and the bounded printer of the data library with
# libFuzzer for a number of seconds (default 10). Needs clang and its runtime (Debian: clang,
# libclang-rt-14-dev). Inputs that make it fail are kept in model/tests/fixtures/fuzz/, where the
# normal tests replay them; the script then exits non-zero.
#
#   tools/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
source_dir=${VELA_FUZZ_SOURCE:-$PWD}
build_dir=${VELA_FUZZ_BUILD:-$PWD/build/fuzz}
kept=$PWD/model/tests/fixtures/fuzz

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang is not installed; skipped (install clang and libclang-rt-14-dev)"
  exit 0
fi

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELA_FUZZ=ON -DVELA_SANITIZE=address,undefined >"$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" --target model_fuzz -j "${VELA_FUZZ_JOBS:-4}"

# Seeds: the test fixtures, each behind the byte that picks its reader.
corpus=$build_dir/corpus
artifacts=$build_dir/artifacts
mkdir -p "$corpus" "$artifacts"
seed() { { printf "\\x$1"; cat; } >"$corpus/seed-$2"; }
seed 00 scheme <model/tests/fixtures/monitor_scheme.vplan
seed 01 maps <model/tests/fixtures/maps.xml
seed 02 history <model/tests/fixtures/history.xml
seed 03 cruise <<'XML'
<?xml version="1.0" encoding="UTF-8" ?>
<CruiseConfig>
    <Cruise id="1" name="tour" pointId="2">
        <PrePoint id="1" code="5" stay="10" />
        <PrePoint id="2" code="6" stay="10" />
    </Cruise>
</CruiseConfig>
XML
seed 04 alarm <<'XML'
<?xml version="1.0" encoding="UTF-8" ?>
<Tunnel><CmdType>1001</CmdType><AlarmTime>2024-01-02 03:04:05</AlarmTime><DeviceID>100</DeviceID>
<LinkCfg><VideoChannelNum>2</VideoChannelNum><Channel><WndIndex>1</WndIndex><Manufacturer>dahua</Manufacturer></Channel></LinkCfg></Tunnel>
XML
seed 04 operate <<'XML'
<Tunnel><CmdType>1500</CmdType><ChannelIndex>0101</ChannelIndex><AlarmId>x</AlarmId><LinkCfg><WindowNum>2</WindowNum>
<Window wndNO="2"><Channel id="1" subStream="0" timeSpan="10" presetPos="1" deviceId="100" no="1" chlTitle="t" /></Window></LinkCfg></Tunnel>
XML
seed 05 printer <model/tests/fixtures/maps.xml

status=0
"$build_dir/fuzz/model_fuzz" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 || status=$?

found=0
for input in "$artifacts"/*; do
  [[ -f "$input" ]] || continue
  name=$(basename "$input")
  cp "$input" "$kept/$name"
  echo "fuzz: kept $kept/$name"
  found=1
  rm -f "$input"
done
if [[ $found -ne 0 || $status -ne 0 ]]; then
  echo "fuzz: failures found; they are replayed by the model tests (FuzzReplay)"
  exit 1
fi
echo "fuzz: no failure in $seconds s"
