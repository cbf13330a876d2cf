#!/usr/bin/env bash
# Installs every build and test dependency from Debian's archive. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  juce-modules-source juce-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils fonts-noto-core
  libpng-dev libjpeg-dev zlib1g-dev
  libfreetype-dev libfontconfig1-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  libasound2-dev
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
