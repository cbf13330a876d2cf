#!/usr/bin/env bash
# Fresh machine to installed plug-in: dependencies, release build, copy of the
# VST3 bundle into the per-user folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
# The plug-in alone (and what it needs); scripts/test.sh builds the rest.
cmake --build build --parallel "$jobs" --target Tarvik_Ambrivel_EQ_VST3
if [ -f build/install-vst3.cmake ]; then
  cmake -P build/install-vst3.cmake
fi
