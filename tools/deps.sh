#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ lld pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libtinyxml-dev libpugixml-dev libjsoncpp-dev libsqlite3-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  fonts-wine fonts-liberation fonts-liberation2 fonts-wqy-microhei
  libpng-dev libjpeg62-turbo-dev
  libx11-dev libxext-dev libxtst-dev xvfb xauth
  openbox xclip
  libasound2-dev
  clang libclang-rt-14-dev clang-format
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run=(sudo)
else
  echo "Cannot install packages (not root and no sudo). Please install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq
"${run[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
