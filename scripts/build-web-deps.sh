#!/usr/bin/env bash
# Builds SDL2, Bullet and Recast/Detour for the browser from the Debian source packages that
# `install-deps.sh web` unpacked, and installs them into build-web/deps/prefix. emscripten's own
# ports would download them; these never leave the machine. Each library is built once, and again
# when the options it is built with change (its stamp, build-web/deps/<name>.done, keeps them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/build-web/deps"
prefix="$deps/prefix"
jobs="${JOBS:-$(nproc)}"
# Debian's emcc finds its JavaScript helpers (acorn and friends) only through Debian's node path.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# The game runs its loader on a thread: every library is built for threads too.
flags="-pthread"

source_dir() {
  local d
  d="$(compgen -G "$deps/src/$1-*/" | head -n1 || true)"
  [ -n "$d" ] || { echo "build-web-deps: no source of $1 under $deps/src (run scripts/install-deps.sh web)" >&2; exit 1; }
  echo "${d%/}"
}

# build NAME BUILD_TYPE CMAKE_OPTIONS...
build() {
  local name="$1" type="$2"; shift 2
  local stamp="$type $flags $*"
  [ -f "$deps/$name.done" ] && [ "$(cat "$deps/$name.done")" = "$stamp" ] && return 0
  local src; src="$(source_dir "$name")"
  echo "build-web-deps: building $name"
  rm -rf "$deps/build-$name"
  emcmake cmake -S "$src" -B "$deps/build-$name" -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/$name.log" 2>&1 \
    || { tail -n 30 "$deps/$name.log" >&2; exit 1; }
  cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/$name.log" 2>&1 \
    && cmake --install "$deps/build-$name" >>"$deps/$name.log" 2>&1 \
    || { tail -n 30 "$deps/$name.log" >&2; exit 1; }
  echo "$stamp" >"$deps/$name.done"
}

# SDL only opens the window, pumps events and reads pads here: built for size, without the drivers
# a page never picks (dummy and offscreen video, disk and dummy audio). Its surface blitters stay
# linked (the browser's cursor code reaches them) and are most of its size.
build libsdl2 MinSizeRel -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON -DSDL_PTHREADS=ON \
  -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF
# Bullet is the largest part of the wasm and the physics costs little beside a drawn frame: built
# for size, it keeps the page under its 3 MB.
build bullet MinSizeRel -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=ON \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
build recastnavigation Release -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
