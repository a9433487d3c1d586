#!/usr/bin/env bash
# The bot's speed in WebAssembly under node against the native program, in one run: both play
# every level with the same seeds through `check-levels`, which times its own play (start-up
# left out) and prints "played N runs: P s of play in T s, X times real time".
#   bench/web/bot-speed.sh [SEEDS]   (default 10; each side runs three times, the best counts)
set -euo pipefail
cd "$(dirname "$0")/../.."
seeds=${1:-10}
cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/rel --target bubbletrack >/dev/null
tools/web/build-libs.sh bubbletrack-node >/dev/null

speed() {  # the "times real time" figure of one check-levels run
    "$@" check-levels --seeds "$seeds" 2>&1 | sed -n 's/^played .* \([0-9]*\) times real time$/\1/p'
}
best_native=0
best_wasm=0
for round in 1 2 3; do
    n=$(speed build/rel/app/bubbletrack)
    w=$(speed node --no-experimental-fetch build/web-wasm/tools/web/bubbletrack-node.js)
    echo "round $round: native $n, wasm $w times real time"
    [ "$n" -gt "$best_native" ] && best_native=$n
    [ "$w" -gt "$best_wasm" ] && best_wasm=$w
done
awk -v n="$best_native" -v w="$best_wasm" \
    'BEGIN { printf "bot speed: native %d, wasm %d times real time; wasm/native %.2f\n", n, w, w / n }'
