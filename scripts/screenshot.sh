#!/usr/bin/env bash
# Renders the editor at its default state to docs/editor.png, in a virtual X
# server. Usage: scripts/screenshot.sh [build-dir]   (JOBS=n limits the build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs" --target editor_gui_tests

# The renderer never sees the real user's folders.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$XDG_CONFIG_HOME" docs

xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/editor/editor_gui_tests" --screenshot="$PWD/docs/editor.png"
echo "Wrote docs/editor.png"
