#!/usr/bin/env bash
# Fuzzes with libFuzzer, each target for a number of seconds (default 10):
#   model_fuzz         the document loaders, the Tunnel parser and the bounded printer of the data
#                      library; failures are kept in model/tests/fixtures/fuzz/
#   alarm_engine_fuzz  the binary alarm files and the alarm tree of the alarm engine; failures are
#                      kept in alarm/engine/tests/fixtures/fuzz/
#   recording_fuzz     the file and stream readers of recordings and the voice-talk file reader; failures are kept
#                      in platform/recording/tests/fixtures/fuzz/
#   live_fuzz          the readers of the record plans and alarm record plans; failures are kept in
#                      live/tests/fixtures/fuzz/
#   users_log_fuzz     the parser of the device-logic library's operation-log records and the log
#                      row it fills; failures are kept in users/tests/fixtures/fuzz/
#   tvwall_fuzz        the decoder state reply, the decoder plan and VMS server files and the
#                      TV-wall text of event 903; failures are kept in tvwall/tests/fixtures/fuzz/
#   corvex_sim_fuzz    the simulated site's readers of the decoders' JSON messages and of the VMS
#                      servers' Tunnel operations; failures are kept in
#                      platform/corvex/tests/site/fixtures/fuzz/
#   chartix_fuzz       the map control's reader of map documents; failures are kept in
#                      platform/chartix/tests/fixtures/fuzz/
#   alarm_centre_fuzz  the alarm centre's ".idms" file reader and iDms alarm record builder; failures
#                      are kept in alarm/centre/tests/fixtures/fuzz/
#   setvane_fuzz       the administration store's site and user files and its record plans; failures
#                      are kept in platform/setvane/tests/fixtures/fuzz/
#   profile_fuzz       the INI reader and writer; failures are kept in platform/core/tests/fixtures/fuzz/
#   dib_fuzz           the drawing layer's picture readers (.bmp files, packed DIBs, PNG); failures are
#                      kept in platform/ui/tests/fixtures/fuzz/
#   bitmap_pack_fuzz   the reader of bitmap packs ("Bmp.ini"); failures are kept in
#                      skin/tests/fixtures/fuzz/
# The normal tests replay every kept input; the script exits non-zero when it kept one. Needs clang
# and its runtime (Debian: clang, libclang-rt-14-dev); without clang it skips and exits 0.
#
#   tools/fuzz.sh [seconds]
#   tools/fuzz.sh --build-only    builds the targets and stops
# VELA_FUZZ_JOBS (default 4): build jobs, and targets that run at once. VELA_FUZZ_OPTIMIZE (default
# -O1): the targets' optimisation; -O0 builds faster for a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
source_dir=${VELA_FUZZ_SOURCE:-$PWD}
build_dir=${VELA_FUZZ_BUILD:-$PWD/build/fuzz}

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang is not installed; skipped (install clang and libclang-rt-14-dev)"
  exit 0
fi

mkdir -p "$(dirname "$build_dir")"
CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELA_FUZZ=ON -DVELA_SANITIZE=address,undefined -DVELA_FUZZ_OPTIMIZE="${VELA_FUZZ_OPTIMIZE:--O1}" \
  >"$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" --target model_fuzz alarm_engine_fuzz recording_fuzz live_fuzz users_log_fuzz tvwall_fuzz corvex_sim_fuzz chartix_fuzz alarm_centre_fuzz setvane_fuzz profile_fuzz dib_fuzz bitmap_pack_fuzz -j "${VELA_FUZZ_JOBS:-4}"
[[ $seconds == --build-only ]] && exit 0

# Seeds of the model target: the test fixtures, each behind the byte that picks its reader.
model_corpus=$build_dir/corpus/model_fuzz
mkdir -p "$model_corpus"
seed() { { printf "\\x$1"; cat; } >"$model_corpus/seed-$2"; }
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

# Seeds of the alarm target: its kept inputs already carry the selecting byte.
alarm_corpus=$build_dir/corpus/alarm_engine_fuzz
mkdir -p "$alarm_corpus"
cp alarm/engine/tests/fixtures/fuzz/* "$alarm_corpus/"

# Seeds of the recording target: a short recording and a talk file, each behind the byte that picks
# its reader, and the kept inputs.
recording_corpus=$build_dir/corpus/recording_fuzz
mkdir -p "$recording_corpus"
cp platform/recording/tests/fixtures/fuzz/* "$recording_corpus/"
python3 - "$recording_corpus" <<'PY'
import struct, sys
header = b'VREC' + struct.pack('<HH', 1, 192) + b'Lobby DVR'.ljust(64, b'\0') + b'CH01'.ljust(64, b'\0')
header += struct.pack('<iiqii', 3, 25, 1700000000000, 704, 576) + bytes(32)
frames = b''.join(struct.pack('<IIBBH', 40 * i, i, int(i == 0), 0, 4 if i == 0 else 0) + (b'\xd5' * 4 if i == 0 else b'')
                  for i in range(5))
tail = b'DCR\0' + struct.pack('<IIII', 0, 1, 5, 200) + bytes(16)
open(sys.argv[1] + '/seed-recording', 'wb').write(b'\0' + header + frames + tail)
open(sys.argv[1] + '/seed-stream', 'wb').write(b'\2' + header + frames + tail)
open(sys.argv[1] + '/seed-talk', 'wb').write(b'\1' + b'\xd5' * 64 + b'SZ\0\0' + bytes(32))
PY

# Seeds of the record-plan target: the shipped plans, each behind the byte that picks its reader.
live_corpus=$build_dir/corpus/live_fuzz
mkdir -p "$live_corpus"
{ printf '\x00'; cat dist/admin/xml/RecordPlan.xml; } >"$live_corpus/seed-record-plan"
{ printf '\x01'; cat dist/admin/xml/AlarmRecordPlan.xml; } >"$live_corpus/seed-alarm-plan"
cp live/tests/fixtures/fuzz/seed-* "$live_corpus/"

# Seeds of the log target: the kept inputs, which begin with records of the library's vocabulary.
log_corpus=$build_dir/corpus/users_log_fuzz
mkdir -p "$log_corpus"
cp users/tests/fixtures/fuzz/* "$log_corpus/"

# Seeds of the TV-wall target: the kept inputs, which carry the selecting byte.
tvwall_corpus=$build_dir/corpus/tvwall_fuzz
mkdir -p "$tvwall_corpus"
cp tvwall/tests/fixtures/fuzz/* "$tvwall_corpus/"
# Seeds of the simulated site's target: the kept inputs, which carry the selecting byte.
sim_corpus=$build_dir/corpus/corvex_sim_fuzz
mkdir -p "$sim_corpus"
cp platform/corvex/tests/site/fixtures/fuzz/* "$sim_corpus/"
# Seeds of the map control's target: its kept inputs and the model's map document.
map_corpus=$build_dir/corpus/chartix_fuzz
mkdir -p "$map_corpus"
cp platform/chartix/tests/fixtures/fuzz/* "$map_corpus/"
cp model/tests/fixtures/maps.xml "$map_corpus/seed-maps.xml"

# Seeds of the iDms target: the kept inputs (short and oversized files, a full data block).
idms_corpus=$build_dir/corpus/alarm_centre_fuzz
mkdir -p "$idms_corpus"
cp alarm/centre/tests/fixtures/fuzz/* "$idms_corpus/"

# Seeds of the administration store's target: its kept inputs (nested deep) and the shipped files,
# each behind the byte that picks its reader.
store_corpus=$build_dir/corpus/setvane_fuzz
mkdir -p "$store_corpus"
cp platform/setvane/tests/fixtures/fuzz/* "$store_corpus/"
store_seed() { { printf "\\x$1"; cat "$3"; } >"$store_corpus/seed-$2"; }
store_seed 00 site dist/admin/Site.xml
store_seed 01 users dist/admin/Users.xml
store_seed 02 plan dist/admin/xml/RecordPlan.xml
store_seed 03 alarmplan dist/admin/xml/AlarmRecordPlan.xml

# Seeds of the INI, picture and pack targets: their kept inputs (the pictures carry the byte that
# picks their reader).
for target in profile_fuzz:platform/core dib_fuzz:platform/ui bitmap_pack_fuzz:skin; do
  mkdir -p "$build_dir/corpus/${target%%:*}"
  cp "${target#*:}"/tests/fixtures/fuzz/* "$build_dir/corpus/${target%%:*}/"
done

# fuzz <target> <folder of kept inputs> [libFuzzer options]: one target's run; fails when the
# target failed.
fuzz() {
  local target=$1 kept=$2
  shift 2
  local artifacts=$build_dir/artifacts/$target status=0 input
  mkdir -p "$artifacts" "$kept"
  echo "fuzz: $target for $seconds s"
  local log=$build_dir/$target.log
  "$build_dir/fuzz/$target" "$build_dir/corpus/$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" >"$log" 2>&1 || status=$?
  grep -v '^#' "$log" | tail -n 60 || true
  # The sanitizers stop on their first report; a report that did not stop the run still fails it.
  if grep -Eq 'runtime error:|ERROR: (Address|Leak|Undefined)Sanitizer|ERROR: libFuzzer' "$log"; then
    echo "fuzz: $target: sanitizer report in $log"
    status=1
  fi
  for input in "$artifacts"/*; do
    [[ -f "$input" ]] || continue
    cp "$input" "$kept/$(basename "$input")"
    echo "fuzz: kept $kept/$(basename "$input")"
    rm -f "$input"
    status=1
  done
  if [[ $status -ne 0 ]]; then
    echo "fuzz: $target failed; its kept inputs are replayed by the tests of $kept"
  fi
  return "$status"
}

# Each target runs on one core for its seconds: as many run at once as the build had jobs, each
# into a report of its own, shown in the order they started.
at_once=${VELA_FUZZ_JOBS:-4}
started=()
start() {
  local target=$1
  while (($(jobs -rp | wc -l) >= at_once)); do
    wait -n || true
  done
  rm -f "$build_dir/$target.status"
  {
    local status=0
    fuzz "$@" || status=$?
    echo "$status" >"$build_dir/$target.status"
  } >"$build_dir/$target.report" 2>&1 &
  started+=("$target")
}
start model_fuzz "$PWD/model/tests/fixtures/fuzz"
start alarm_engine_fuzz "$PWD/alarm/engine/tests/fixtures/fuzz" -max_len=8192
start recording_fuzz "$PWD/platform/recording/tests/fixtures/fuzz" -max_len=8192
start live_fuzz "$PWD/live/tests/fixtures/fuzz"
start users_log_fuzz "$PWD/users/tests/fixtures/fuzz" -max_len=4096
start tvwall_fuzz "$PWD/tvwall/tests/fixtures/fuzz" -max_len=8192
start corvex_sim_fuzz "$PWD/platform/corvex/tests/site/fixtures/fuzz" -max_len=8192
start chartix_fuzz "$PWD/platform/chartix/tests/fixtures/fuzz" -max_len=65536
start alarm_centre_fuzz "$PWD/alarm/centre/tests/fixtures/fuzz" -max_len=65536
start setvane_fuzz "$PWD/platform/setvane/tests/fixtures/fuzz" -max_len=65536
start profile_fuzz "$PWD/platform/core/tests/fixtures/fuzz" -max_len=8192
start dib_fuzz "$PWD/platform/ui/tests/fixtures/fuzz" -max_len=16384
start bitmap_pack_fuzz "$PWD/skin/tests/fixtures/fuzz" -max_len=8192
wait

failed=0
for target in "${started[@]}"; do
  cat "$build_dir/$target.report"
  [[ $(cat "$build_dir/$target.status" 2>/dev/null) == 0 ]] || failed=1
done
if [[ $failed -ne 0 ]]; then
  exit 1
fi
echo "fuzz: no failure in $seconds s per target"
