#!/usr/bin/env bash
# Builds the browser version into build/web/: the game compiled by Emscripten (build/web-wasm,
# through build-libs.sh), the page, manifest and service worker of web/, and the icons drawn by
# tools/webicons (built natively in build/web-host). Installs what is missing, as ./play does.
# BT_JOBS=N limits the jobs (default: every core).
#
#   tools/web/build.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/deps.sh
bt_ensure_packages "${BT_WEB_PACKAGES[@]}"
jobs=${BT_JOBS:-$(nproc)}

if [ ! -f build/web-host/build.ninja ]; then
    cmake -S . -B build/web-host -G Ninja -DCMAKE_BUILD_TYPE=Release -DBT_TESTS=OFF -DBT_BENCH=OFF \
          -DBT_DESKTOP=OFF >/dev/null
fi
cmake --build build/web-host -j"$jobs" --target webicons
BT_JOBS=$jobs tools/web/build-libs.sh bubbletrack

out=build/web
rm -rf "$out.new"
mkdir -p "$out.new"
cp build/web-wasm/app/bubbletrack.js build/web-wasm/app/bubbletrack.wasm build/web-wasm/app/bubbletrack.data "$out.new/"
cp web/index.html web/manifest.webmanifest "$out.new/"
build/web-host/tools/webicons/webicons content "$out.new"

# The service worker caches every file of this build under a version made from their contents.
files=(./ index.html manifest.webmanifest bubbletrack.js bubbletrack.wasm bubbletrack.data
       icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png)
version=$(cd "$out.new" && cat "${files[@]:1}" | sha256sum | cut -c1-16)
list=$(printf '"%s",' "${files[@]}")
sed -e "s/@VERSION@/$version/" -e "s|@FILES@|[${list%,}]|" web/sw.js >"$out.new/sw.js"

# Compressed copies beside the files, for servers that send them as they are.
for f in "$out.new"/*; do
    case "$f" in *.png) continue ;; esac
    gzip -9 -k -n "$f"
done
rm -rf "$out"
mv "$out.new" "$out"
echo "Web build: $out ($(du -sh "$out" | cut -f1); gzipped game: $(cat "$out"/*.gz | wc -c) bytes)"
