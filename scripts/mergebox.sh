#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   scripts/mergebox.sh play   install what is missing, build, start the game in a window
#   scripts/mergebox.sh test   install what is missing, build (plain and sanitized), run every test
# Packages are installed with apt-get (through sudo when not root); the build needs no root.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-play}
shift || true
jobs=$(nproc)

install_packages() {
    mapfile -t wanted < <(grep -v '^\s*#' scripts/debian-packages.txt | sed '/^\s*$/d')
    missing=()
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {   # build DIR [cmake options...]
    local dir=$1
    shift
    # Line tables only (-g1): sanitizer reports keep file and line, and the two test trees
    # take a third of the disk that full debug information needs.
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

case "$mode" in
play)
    install_packages
    cmake --preset release >/dev/null
    cmake --build "$root/build/release" -j "$jobs"
    exec "$root/build/release/app/mergebox" "$@"
    ;;
test)
    install_packages
    build "$root/build/ci" -DMB_WERROR=ON
    # The window tests need a display: without one, the plain run gets its own virtual screen.
    display=()
    [ -z "${DISPLAY:-}" ] && display=(xvfb-run -a -s "-screen 0 2560x4000x24")
    (cd "$root/build/ci" && "${display[@]}" ctest --output-on-failure -j "$jobs")
    build "$root/build/asan" -DMB_WERROR=ON -DMB_SANITIZE=ON -DMB_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    (cd "$root/build/asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
    ;;
*)
    echo "usage: $0 play|test [game options]" >&2
    exit 2
    ;;
esac
