#!/usr/bin/env bash
# Renders the editors at zoom 1.0 into PNG files in OUT, for review:
#   - the instrument's 16 pages, one file each: OUT/VORTEX.png, OUT/MAIN.png, OUT/LAYER A.png to
#     OUT/LAYER D.png, OUT/FX.png, OUT/ARP.png, OUT/MOD.png, OUT/MIXER.png, OUT/MULTI FX.png,
#     OUT/LIVE.png, OUT/STACK.png, OUT/BROWSER.png, OUT/SYSTEM.png and OUT/HELP.png;
#   - OUT/HEADER MODES.png: MAIN with the header at its fullest (MPE, Focus and Split on, a multi
#     name longer than its box);
#   - OUT/ABOUT.png: the About box over MAIN;
#   - OUT/PATCH INFO.png: MAIN with the patch information call-out open;
#   - OUT/REPLACE QUESTION.png: the question before a save replaces a file, over MAIN;
#   - OUT/SYSTEM MAPPED.png: SYSTEM with a profile's controllers learned;
#   - OUT/LAYER MORPH.png: LAYER A's zone morph view, four zones named, at zoom 0.55, 1 and 2;
#   - OUT/STATUS LINE.png: the status line with its longest words, one message a row;
#   - OUT/FX RACK.png: the FX Rack's editor with its six slots filled;
#   - OUT/FX RACK REPLACE QUESTION.png: the same question in the FX Rack's look.
# The About box and the questions are windows of their own, so the program runs on a virtual X
# display (Xvfb).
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
"$root/tests/plugin/on_virtual_display.sh" "$build/tests/ui/editor_screenshots" "$out"
