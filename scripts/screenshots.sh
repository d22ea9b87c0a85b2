#!/usr/bin/env bash
# Renders the instrument's editor on each of its 16 pages at zoom 1.0 into OUT/<PAGE>.png, and the
# FX Rack's editor into OUT/FX RACK.png, for review. No display is needed.
# Usage: scripts/screenshots.sh OUT   (build dir: $BUILD_DIR, default build/)
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: scripts/screenshots.sh OUT" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-"$root/build"}
out=$(mkdir -p "$1" && cd "$1" && pwd)

if [[ ! -f "$build/build.ninja" && ! -f "$build/Makefile" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target editor_screenshots
"$build/tests/ui/editor_screenshots" "$out"
