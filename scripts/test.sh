#!/usr/bin/env bash
# Builds everything and runs every test: the normal build (GUI tests in a
# virtual X server), the thread-sanitizer builds of the DSP core and of the
# processor, and the address/undefined-behaviour sanitizer build that runs
# the whole suite again and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

# AMBRIVEL_JUCE_DIR=<JUCE source tree> builds every stage against that tree
# instead of Debian's packages, in build directories of its own ($b: a dash
# and the tree's folder name), so no stage reuses a cache of the other JUCE.
juce_dir=${AMBRIVEL_JUCE_DIR:+$(realpath "$AMBRIVEL_JUCE_DIR")}
b=${juce_dir:+-$(basename "$juce_dir")}

# Tests never see the real user's folders.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

cmake -S . -B build$b -G Ninja -DAMBRIVEL_JUCE_DIR="$juce_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build build$b --parallel "$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build$b --output-on-failure --parallel "$jobs" --timeout 600

# Cost of opening the editor (figures only, no pass mark on them).
xvfb-run -a -s "-screen 0 1280x1024x24" build$b/tests/robustness/editor_open_measure

# Race check of the core's hand-off between setter threads and the audio thread.
cmake -S . -B build-tsan$b -G Ninja -DAMBRIVEL_JUCE_DIR="$juce_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DAMBRIVEL_WITH_PLUGIN=OFF -DAMBRIVEL_WITH_BENCH=OFF -DAMBRIVEL_TSAN=ON
cmake --build build-tsan$b --parallel "$jobs" --target core_tsan_test
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan$b --output-on-failure -R tsan

# Race check of the processor: host automation and blocks on one thread, the
# editor's, presets' and restores' changes on the other; saves and restores on
# host threads against the message thread. Only the plug-in's shared code and
# these tests are built.
cmake -S . -B build-ptsan$b -G Ninja -DAMBRIVEL_JUCE_DIR="$juce_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DAMBRIVEL_WITH_BENCH=OFF -DAMBRIVEL_TSAN=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG"
cmake --build build-ptsan$b --parallel "$jobs" --target processor_threads_test processor_test
# The framework opens an X display as soon as the plug-in is created (":0"
# when DISPLAY is unset): every stage that creates one gets its own X server.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build-ptsan$b --output-on-failure -R "robustness.processor_threads|processor.State"

# AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite, GUI tests
# included, then each fuzz target for a bounded time. One build serves both.
cmake -S . -B build-asan$b -G Ninja -DAMBRIVEL_JUCE_DIR="$juce_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DAMBRIVEL_WITH_BENCH=OFF -DAMBRIVEL_ASAN=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
cmake --build build-asan$b --parallel "$jobs"
export ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build-asan$b --output-on-failure --parallel "$jobs" --timeout 900 -LE fuzz
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build-asan$b --output-on-failure --parallel "$jobs" -L fuzz
