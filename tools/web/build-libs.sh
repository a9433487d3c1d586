#!/usr/bin/env bash
# Configures (emcmake) and builds the WebAssembly tree in build/web-wasm (the one that
# tools/web/build.sh builds the page's program in): the engine, the game, the headless backend
# and the programs of tools/web, with the flags of cmake/Web.cmake.
#   tools/web/build-libs.sh [TARGET ...]   (default: every target)
# BT_JOBS=N limits the jobs (default: every core). Warnings are errors, as in every build here.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/deps.sh
bt_ensure_packages "${BT_WEB_PACKAGES[@]}"
# emcc runs its optimiser passes through node and needs Debian's node modules there.
export NODE_PATH=/usr/share/nodejs
jobs=${BT_JOBS:-$(nproc)}
emcmake cmake -S . -B build/web-wasm -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    > /dev/null 2> >(grep -v "^configure: " >&2)
if [ $# -gt 0 ]; then
    cmake --build build/web-wasm -j"$jobs" --target "$@"
else
    cmake --build build/web-wasm -j"$jobs"
fi
