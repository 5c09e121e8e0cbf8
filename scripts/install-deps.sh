#!/usr/bin/env bash
# Installs the Debian packages the game builds and tests with. Safe to run again: it only asks apt
# for what is missing, and never prompts.
#
#   scripts/install-deps.sh        the desktop build and its tests
#   scripts/install-deps.sh web    the browser build as well: emscripten, chromium for the browser
#                                  test, and the source packages of the libraries emscripten has to
#                                  build itself (unpacked under build-web/deps/src)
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

web=0
if [ "${1:-}" = web ]; then
  web=1
  # dpkg-dev unpacks source packages; python3-fonttools cuts the emoji font down for the page;
  # nodejs/npm drive the browser test.
  packages+=(emscripten dpkg-dev python3-fonttools chromium nodejs npm)
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The machine may bring its own node and npm (not from Debian): they serve as well.
if [ $web -eq 1 ] && command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || kept+=("$p"); done
  missing=("${kept[@]+"${kept[@]}"}")
fi

updated=0
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $sudo apt-get update -q
  updated=1
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
[ $web -eq 1 ] || exit 0

# --- web: the libraries' sources, from Debian's source packages -----------------------------------
# emscripten's own ports download from the internet; instead its libraries are built from the
# sources Debian ships. Source entries are derived from the machine's configured binary entries,
# so whatever mirror the machine uses serves them too.
src_root="$(cd "$(dirname "$0")/.." && pwd)/build-web/deps/src"
source_packages=(libsdl2 bullet recastnavigation)

need_source=0
for s in "${source_packages[@]}"; do
  compgen -G "$src_root/$s-*/" >/dev/null || need_source=1
done
[ $need_source -eq 1 ] || exit 0

has_deb_src() {
  grep -rqsE '^\s*deb-src\s' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null && return 0
  grep -rqsiE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources 2>/dev/null
}
if ! has_deb_src; then
  echo "install-deps: adding source entries beside the machine's Debian entries"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Only Debian's own archive stanzas (signed with Debian's keyring) get a source twin.
    awk 'BEGIN{RS=""; ORS="\n\n"} /debian-archive-keyring/ && /(^|\n)Types:[^\n]*deb/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" \
      | $sudo tee "/etc/apt/sources.list.d/turret-derby-src-$(basename "$f")" >/dev/null
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^\s*deb\s\+\(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list \
      | $sudo tee /etc/apt/sources.list.d/turret-derby-src.list >/dev/null
  fi
  updated=0
fi
[ $updated -eq 1 ] || $sudo apt-get update -q

mkdir -p "$src_root"
for s in "${source_packages[@]}"; do
  compgen -G "$src_root/$s-*/" >/dev/null && continue
  echo "install-deps: fetching the source package $s"
  (cd "$src_root" && apt-get source -q "$s")
done
