# Sourced by ./test: the stages it runs. A stage runs where errexit does not reach (after
# `||`), so each step ends with `|| return`.

# Jobs for builds and test runs: every core unless BT_JOBS says otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${BT_JOBS:-$(nproc)}

# stage NAME COMMAND...: runs one stage with its name and time; a failure ends ./test.
stage() {
    local name=$1
    shift
    echo "== $name"
    local start=$SECONDS
    "$@" || {
        echo "== $name: failed after $((SECONDS - start)) s" >&2
        exit 1
    }
    echo "== $name: passed in $((SECONDS - start)) s"
}

# configure_and_build DIR CMAKE_ARGS... [-- TARGETS...]: warnings are errors in every build here.
configure_and_build() {
    local dir=$1
    shift
    local args=() targets=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do args+=("$1"); shift; done
    [ $# -gt 0 ] && shift && targets=(--target "$@")
    cmake -S . -B "$dir" -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "${args[@]}" >/dev/null || return
    cmake --build "$dir" "${targets[@]}" || return
}

run_tests() {
    python3 tools/testrun/run_tests.py "$1" -j"$CMAKE_BUILD_PARALLEL_LEVEL" "${@:2}"
}

sanitized_build_and_tests() {
    configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DBT_SANITIZE=ON -DBT_BENCH=ON || return
    # intercept_tls_get_addr=0: the leak checker does not follow thread storage through its own
    # interceptor, where its tracer was seen to crash at the exit of GL processes with a worker thread.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_tests build/asan "$@"
}

release_build_and_tests() {
    configure_and_build build/release-check -DCMAKE_BUILD_TYPE=Release -DBT_BENCH=ON || return
    run_tests build/release-check
}

# Only the programs that run the sound start-up's worker thread: the audio tests and the
# level scenes, which make their sound list on it.
thread_sanitizer_tests() {
    configure_and_build build/tsan -DCMAKE_BUILD_TYPE=Debug -DBT_DESKTOP=OFF -DBT_BENCH=OFF \
        -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
        -- game_audio_tests game_scenes_tests || return
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        run_tests build/tsan -L '^(game_audio_tests|game_scenes_tests)$'
}
