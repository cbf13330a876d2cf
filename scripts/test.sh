#!/usr/bin/env bash
# Builds everything and runs every test: the normal build (GUI tests in a
# virtual X server) and the thread-sanitizer build of the DSP core.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

# Tests never see the real user's folders.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600

# Race check of the core's hand-off between setter threads and the audio thread.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DAMBRIVEL_WITH_PLUGIN=OFF -DAMBRIVEL_WITH_BENCH=OFF -DAMBRIVEL_TSAN=ON
cmake --build build-tsan --parallel "$jobs" --target core_tsan_test
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -R tsan
