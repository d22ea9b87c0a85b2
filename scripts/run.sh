#!/usr/bin/env bash
# Sets up a fresh machine, builds everything (plug-ins included) and starts the standalone
# instrument.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-"$root/build"}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build"
exec "$build/plugins/Standalone/Tessella" "$@"
