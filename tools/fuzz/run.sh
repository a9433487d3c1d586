#!/usr/bin/env bash
# Builds the readers' fuzz targets with clang's libFuzzer (build/fuzz), replays every kept
# regression input, then fuzzes each target for a few seconds from a seed corpus made of the
# shipped content. An input that crashes, hangs or runs out of memory is kept as a regression
# case in tools/fuzz/regressions/<target>/ (commit it with its fix) and the run fails.
#
#   tools/fuzz/run.sh                 # every target, BT_FUZZ_SECONDS (default 4) each
#   tools/fuzz/run.sh level track     # just these
#   BT_FUZZ_SECONDS=300 tools/fuzz/run.sh settings
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
source tools/deps.sh
bt_ensure_packages "${BT_FUZZ_PACKAGES[@]}"

seconds=${BT_FUZZ_SECONDS:-4}
jobs=${BT_JOBS:-8}
build=build/fuzz
targets=(level track config colors texts effects sounds wav buildlist settings recording cmdline)
[ $# -gt 0 ] && targets=("$@")

if [ ! -f $build/build.ninja ]; then
    cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang-14 \
          -DCMAKE_CXX_COMPILER=clang++-14 -DBT_FUZZ=ON -DBT_DESKTOP=OFF -DBT_TESTS=OFF -DBT_BENCH=OFF >/dev/null
fi
cmake --build $build -j"$jobs" --target bt_fuzz_all >/dev/null

# Seeds: the shipped files each reader reads, and small samples of what the program writes.
seeds=$build/seeds
rm -rf "$seeds"
for t in "${targets[@]}"; do mkdir -p "$seeds/$t"; done
copy() { local t=$1; shift; [ -d "$seeds/$t" ] && cp "$@" "$seeds/$t/" 2>/dev/null || true; }
copy level content/levels/*.json
copy track content/tracks/*.json
copy config content/config.json
copy colors content/colors.json
copy texts content/texts.json
copy effects content/effects.json
copy sounds content/sounds.json
copy buildlist content/build.json
if [ -d "$seeds/settings" ]; then
    printf '{\n  "CompletedLevels": 3,\n  "CurrentLevel": 4,\n  "_audio_settings": 2\n}\n' >"$seeds/settings/saved.json"
fi
if [ -d "$seeds/recording" ]; then
    printf '%s\n' '{"seed":7,"screen":[1080,1920],"level":0,"currentLevel":3,"completedLevels":2,"frames":300}' \
        '{"frame":120,"finger":0,"phase":"down","x":540.0,"y":300.5}' \
        '{"frame":121,"finger":0,"phase":"move","x":560.0,"y":900.0}' \
        '{"frame":122,"finger":0,"phase":"up","x":560.0,"y":900.0}' >"$seeds/recording/run.jsonl"
fi
if [ -d "$seeds/cmdline" ]; then
    printf -- '--headless\0--frames\0600\0--seed\0007\0--screen\0540x960' >"$seeds/cmdline/a"
    printf -- '--level\0003\0--autoplay\0--record\0run.jsonl\0--data-dir\0/tmp/x' >"$seeds/cmdline/b"
fi
if [ -d "$seeds/wav" ]; then
    # A short mono 16-bit file, as a sound folder would hold.
    python3 - "$seeds/wav/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i / 5))) for i in range(400)))
PY
fi

# The file readers get their input as a file: in memory when the machine has room for it.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for t in "${targets[@]}"; do
    bin=$build/tools/fuzz/fuzz_$t
    kept=tools/fuzz/regressions/$t
    work=$build/corpus/$t
    out=$build/out/$t
    mkdir -p "$work" "$out"
    rm -f "$out"/crash-* "$out"/timeout-* "$out"/oom-* "$out"/leak-*
    # Every kept case first: a fault once fixed stays fixed.
    if [ -d "$kept" ] && [ -n "$(ls -A "$kept")" ]; then
        if ! "$bin" -timeout=10 -rss_limit_mb=2048 "$kept"/* >"$out/replay.log" 2>&1; then
            echo "fuzz $t: a kept regression input fails again (see $out/replay.log)"
            failed+=("$t")
            continue
        fi
    fi
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$out/" -print_final_stats=1 "$work" "$seeds/$t" >"$out/fuzz.log" 2>&1 || true
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz.log" | grep -o '[0-9]*$' || echo 0)
    found=$(ls "$out" | grep -E '^(crash|timeout|oom|leak)-' || true)
    if [ -n "$found" ]; then
        mkdir -p "$kept"
        for f in $found; do cp "$out/$f" "$kept/$f"; done
        echo "fuzz $t: $(echo "$found" | wc -l) failing input(s) kept in $kept (log: $out/fuzz.log)"
        failed+=("$t")
    else
        echo "fuzz $t: ${runs:-0} runs in ${seconds}s, no fault"
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: faults in ${failed[*]}"
    exit 1
fi
