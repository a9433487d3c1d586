#!/usr/bin/env bash
# Configures (emcmake) and builds the WebAssembly build into build/web: the engine, the game,
# the headless backend and whatever else the web build defines (cmake/Web.cmake).
#   tools/web/build-libs.sh [TARGET ...]   (default: every target)
# BT_WEB_JOBS sets the parallel jobs (default: the machine's cores, at most 8).
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/deps.sh
bt_ensure_packages "${BT_WEB_PACKAGES[@]}"
# emcc runs its optimiser passes through node and needs Debian's node modules there.
export NODE_PATH=/usr/share/nodejs
jobs=${BT_WEB_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
if [ ! -f build/web/build.ninja ]; then
    emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if [ $# -gt 0 ]; then
    cmake --build build/web -j"$jobs" --target "$@"
else
    cmake --build build/web -j"$jobs"
fi
