#!/usr/bin/env bash
# Installs the Debian packages the game builds and tests with. Safe to run again: it only asks apt
# for what is missing, and never prompts.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev
  libbullet-dev librecast-dev
  libopenal-dev
  libglm-dev nlohmann-json3-dev
  libstb-dev fonts-dejavu-core fonts-symbola
  libgtest-dev libgmock-dev libbenchmark-dev
  mesa-utils libgl1-mesa-dri libegl1
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
