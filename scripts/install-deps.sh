#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the tools need.
# As root it installs what is missing; as another user it prints the one command to run and fails.
set -euo pipefail

packages=(
  # build
  g++ cmake make pkg-config
  juce-modules-source-data   # the VST 3 SDK's interfaces and helper sources
  libsndfile1-dev            # the renderer's audio files
  parallel                   # GNU parallel: seed packs sharded over machines (README, and its test)
  libfftw3-dev libpng-dev    # the measures and pictures of rendered sound
  # editor: drawing, fonts, windows
  libcairo2-dev libfontconfig-dev libfreetype-dev libx11-dev libxtst-dev fonts-liberation2
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  valgrind bc                # instructions per sample (scripts/instructions-per-sample.sh)
  clang libclang-rt-14-dev   # the fuzz targets: clang, its sanitizers and libFuzzer
  clang-format-14            # the layout check of the files scripts/check-format.sh lists
  # the 64-bit Windows module: cross compiler, and Wine to run its tests
  g++-mingw-w64-x86-64-posix wine wine64 libgl1-mesa-dri   # Wine draws Direct2D through Mesa
  # the editor's credits end with an emoji, drawn from a colour font
  fonts-noto-color-emoji
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "sudo apt-get install -y ${missing[*]}"
  exit 1
fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
