#!/usr/bin/env bash
# Installs the Debian packages VOXTRAM needs to build, test and run.
# Quick when everything is already there: it only calls apt-get for missing packages.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  juce-modules-source juce-tools
  libasound2-dev libjack-jackd2-dev
  libflac-dev libvorbis-dev libogg-dev
  libfreetype-dev libfontconfig1-dev
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev
  clang clang-format libclang-rt-14-dev libfuzzer-14-dev
  lv2-dev lilv-utils liblilv-dev
  # the install and package checks: desktop-file-validate, groff, and file,
  # which CPack's Debian generator needs to work out the package's dependencies
  desktop-file-utils groff-base file
  xvfb xauth xdotool jackd2 imagemagick
  fonts-manrope fonts-roboto-unhinted fonts-bebas-neue
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
