#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on its built-in demonstration site:
# on X11 when DISPLAY is set, headless otherwise. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/run -j "$(nproc)"
exec build/run/bin/OVS200 "$@"
