#!/usr/bin/env bash
# Builds the WebAssembly headless program and checks that it plays exactly as the native one:
# the same level, seed and screen give the same summary line in node as in the native program.
#   tools/web/test-node.sh [NATIVE_BUBBLETRACK]   (default: build/asan's, else build/rel's)
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${1:-}
if [ -z "$native" ]; then
    for candidate in build/asan/app/bubbletrack build/rel/app/bubbletrack; do
        [ -x "$candidate" ] && native=$candidate && break
    done
fi
[ -x "${native:-}" ] || { echo "test-node: no native bubbletrack built (give its path)" >&2; exit 1; }

BT_WEB_JOBS=${BT_WEB_JOBS:-$(nproc)} tools/web/build-libs.sh bubbletrack-node
# Node 20 runs this emscripten's loader only without its own fetch.
wasm=(node --no-experimental-fetch build/web/tools/web/bubbletrack-node.js)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
# One run on both sides, each with a fresh data folder; the last line is the summary.
compare() {
    local name=$1
    shift
    local want got
    want=$("$native" --headless --autoplay --screen 1170x2532 --data-dir "$work/native-$name" "$@" 2>"$work/$name.native.log" | tail -n 1) || true
    got=$("${wasm[@]}" --headless --autoplay --screen 1170x2532 --data-dir "$work/wasm-$name" "$@" 2>"$work/$name.wasm.log" | tail -n 1) || true
    if [[ -n "$want" && "$want" == "$got" && "$want" == '{"level":'* ]]; then
        passed=$((passed + 1))
        echo "ok   $name $got"
    else
        failed=$((failed + 1))
        echo "FAIL $name: native $want, wasm ${got:-(nothing)}"
        tail -n 5 "$work/$name.wasm.log" | sed 's/^/     /'
    fi
}
compare level01-seed7 --seed 7 --level-file content/levels/level01.json
compare level17-seed1 --seed 1 --level-file content/levels/level17.json
compare progression-seed3 --seed 3 --level 2 --frames 4000
echo "test-node: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
