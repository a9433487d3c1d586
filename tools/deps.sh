#!/usr/bin/env bash
# Sourced by ./play and ./test: makes sure the Debian packages the build needs are present.
# As root it installs what is missing with apt-get; otherwise it prints the line to run.

BT_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libgles-dev libegl-dev libgles2-mesa-dev
             libegl1-mesa-dev libgl1-mesa-dri libopenal-dev libstb-dev nlohmann-json3-dev libimgui-dev
             libcurl4-openssl-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
             libfast-float-dev python3)
# The browser version (./play --web) and its tests (tools/web); npm is added where no
# nodejs package brought its own (bt_ensure_npm).
BT_WEB_PACKAGES=(chromium emscripten nodejs python3-fonttools)
# The readers' fuzz targets (tools/fuzz): clang's libFuzzer and sanitizer runtimes.
BT_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

bt_missing_packages() {
    local missing=()
    for p in "${BT_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]}"
}

bt_ensure_packages() {
    local missing
    missing=$(bt_missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" = 0 ]; then
        echo "Installing: $missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null || {
            echo "apt-get failed to install: $missing" >&2
            return 1
        }
    else
        echo "Missing packages. Run:" >&2
        echo "  sudo apt-get install -y $missing" >&2
        return 1
    fi
}

bt_ensure_npm() {
    command -v npm >/dev/null 2>&1 || bt_ensure_packages npm
}
