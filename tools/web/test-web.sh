#!/usr/bin/env bash
# Builds the browser version (tools/web/build.sh) and plays it in headless Chromium as a
# phone (tests/web), comparing a bot-played level with the native program's run of it.
#
#   tools/web/test-web.sh
#
# BT_JOBS=N limits the build's jobs. BT_NATIVE names the native program to compare with
# (./test passes its own build); without it the headless program is built in build/web-host. Screenshots go to
# build/web-test/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/deps.sh
bt_ensure_packages "${BT_WEB_PACKAGES[@]}"
bt_ensure_npm

tools/web/build.sh
if [ -z "${BT_NATIVE:-}" ]; then
    jobs=${BT_JOBS:-$(nproc)}
    cmake --build build/web-host -j"$jobs" --target bubbletrack
    export BT_NATIVE=$PWD/build/web-host/app/bubbletrack
fi

# playwright-core as the lockfile pins it, beside the build; Chromium is Debian's.
node_dir=build/web-test/node
mkdir -p "$node_dir"
if ! cmp -s tests/web/package-lock.json "$node_dir/package-lock.json" || [ ! -d "$node_dir/node_modules" ]; then
    cp tests/web/package.json tests/web/package-lock.json "$node_dir/"
    (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
rm -f build/web-test/*.png
NODE_PATH=$PWD/$node_dir/node_modules node --test tests/web/
