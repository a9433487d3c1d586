#!/usr/bin/env bash
# Builds the WebAssembly headless program and checks that it plays exactly as the native one:
# the same level, seed and screen give the same summary line in node as in the native program.
# Then the web build's form posts in Chromium (tools/web/test-fetch.sh).
#   tools/web/test-node.sh [NATIVE_BUBBLETRACK]   (default: the first built of ./test's release
#                                                  and sanitized builds and build/rel)
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${1:-}
if [ -z "$native" ]; then
    for candidate in build/release-check/app/bubbletrack build/asan/app/bubbletrack build/rel/app/bubbletrack; do
        [ -x "$candidate" ] && native=$candidate && break
    done
fi
[ -x "${native:-}" ] || { echo "test-node: no native bubbletrack built (give its path)" >&2; exit 1; }

tools/web/build-libs.sh bubbletrack-node
# Node 20 runs this emscripten's loader only without its own fetch.
wasm=(node --no-experimental-fetch build/web-wasm/tools/web/bubbletrack-node.js)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
# One run on both sides, each with a fresh data folder: the same summary (the last line) and the
# same files left in the data folder (settings, game events).
compare() {
    local name=$1
    shift
    local want got
    want=$("$native" --headless --autoplay --screen 1170x2532 --data-dir "$work/native-$name" "$@" 2>"$work/$name.native.log" | tail -n 1) || true
    got=$("${wasm[@]}" --headless --autoplay --screen 1170x2532 --data-dir "$work/wasm-$name" "$@" 2>"$work/$name.wasm.log" | tail -n 1) || true
    if [[ -n "$want" && "$want" == "$got" && "$want" == '{"level":'* ]] &&
        diff -r "$work/native-$name" "$work/wasm-$name" >"$work/$name.diff"; then
        passed=$((passed + 1))
        echo "ok   $name $got"
    else
        failed=$((failed + 1))
        echo "FAIL $name: native $want, wasm ${got:-(nothing)}"
        head -n 5 "$work/$name.diff" | sed 's/^/     /'
        tail -n 5 "$work/$name.wasm.log" | sed 's/^/     /'
    fi
}
compare level01-seed7 --seed 7 --level-file content/levels/level01.json
compare level17-seed1 --seed 1 --level-file content/levels/level17.json
compare progression-seed3 --seed 3 --level 2 --frames 4000
# Browsers without WebAssembly tail calls (Safari before 18.2, older Chrome and Firefox) must
# load the module: the tasks' nested awaits go through the scheduler's loop, not tail calls.
if wasm-dis --enable-exception-handling build/web-wasm/tools/web/bubbletrack-node.wasm | grep -q return_call; then
    failed=$((failed + 1))
    echo "FAIL the module uses tail calls (return_call)"
else
    passed=$((passed + 1))
    echo "ok   the module uses no tail calls"
fi
echo "test-node: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
tools/web/test-fetch.sh
