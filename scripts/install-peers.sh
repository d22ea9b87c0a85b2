#!/usr/bin/env bash
# Installs the Debian LV2 plug-ins the peer benchmark (bench/peers) measures Tessella against:
# ZynAddSubFX, the Dragonfly reverbs and the Calf effects. Only the benchmark uses them; the
# build and the test suite never do. Idempotent and non-interactive.
set -euo pipefail

packages=(zynaddsubfx-lv2 dragonfly-reverb-lv2 calf-plugins)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  echo "install-peers: all peers present"
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "install-peers: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
