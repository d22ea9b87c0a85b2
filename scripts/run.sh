#!/usr/bin/env bash
# Sets up a fresh machine and builds everything, the plug-ins included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-"$root/build"}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build"
echo "Built. Plug-ins and the standalone program are under $build (see README)."
