#!/usr/bin/env bash
# The kill test: the release program played headless by the bot and killed at random moments;
# its settings file is checked after each kill (tools/killtest/kill_test.py). Uses the Release
# build of ./test's release stage, building the program when it is missing.
#   tools/killtest/run.sh [--kills N] [--seed S]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BT_KILLTEST_BUILD:-build/release-check}
if [ ! -x "$build/app/bubbletrack" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target bubbletrack >/dev/null
fi
exec python3 tools/killtest/kill_test.py "$build/app/bubbletrack" "$@"
