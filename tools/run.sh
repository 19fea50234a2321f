#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on its built-in demonstration site:
# on X11 when DISPLAY is set, headless otherwise. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/run -j "$(nproc)"
program=build/run/bin/OVS200
if [[ -x "$program" ]]; then
  exec "$program" "$@"
fi
sample=build/run/bin/SampleDialog
if [[ -x "$sample" ]]; then
  echo "OVS200 is not built yet; starting the platform's sample dialog instead."
  exec "$sample" "$@"
fi
echo "OVS200 is not built yet: the platform core is built and its tests run with tools/test.sh."
