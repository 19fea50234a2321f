#!/usr/bin/env bash
# Installs what is missing, builds the program and what it loads at run time, and starts it on its
# built-in demonstration site: on X11 when DISPLAY is set, headless otherwise. Arguments go to the
# program. One line per stage; the compiler's output only when the build fails (then it is in
# build/run/build.log). The README's picture of the main window is taken on the way.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/run
log=$build/build.log

echo "run: checking the packages the build needs"
tools/deps.sh
echo "run: configuring $build"
mkdir -p "$build"
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
targets=(OVS200 boardsim)
if [[ -x $build/bin/OVS200 ]]; then
  echo "run: bringing the build up to date"
else
  steps=$(ninja -C "$build" -t commands "${targets[@]}" | wc -l)
  echo "run: building the program, $steps steps on $(nproc) cores"
fi
if ! ninja -C "$build" -j "$(nproc)" "${targets[@]}" >>"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "run: the build failed; the whole output is in $log" >&2
  exit 1
fi
# The README's picture; the program starts without it when it cannot be taken.
if [[ ! -f $build/screenshots/mainframe-playing.png ]]; then
  echo "run: picturing the main window for the README ($build/screenshots)"
fi
if ! ninja -C "$build" readme_picture >>"$log" 2>&1; then
  echo "run: the main window's picture was not taken; the output is in $log" >&2
fi
echo "run: starting $build/bin/OVS200"
exec "$build/bin/OVS200" "$@"
