#!/usr/bin/env bash
# Cross-builds the Windows programs and their tests into build-windows/ with mingw-w64
# (cmake/mingw-w64-x86_64.cmake), installing the toolchain first when it is missing.
# LUMETRA_WERROR=ON (at the first configure) makes warnings errors, as CI has them.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
scripts/ensure-packages.sh scripts/packages-windows.txt
if [[ ! -f build-windows/build.ninja ]]; then
    cmake -S . -B build-windows -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE="${LUMETRA_BUILD_TYPE:-RelWithDebInfo}" \
        -DLUMETRA_WERROR="${LUMETRA_WERROR:-OFF}" -DLUMETRA_BENCH=OFF
fi
# The tools the build runs (lumetra-resgen for the resource library, lumetra-soundgen and
# lumetra-doc for the built-in demo) are cross-built too and run under wine: in a prefix of
# the build's own, made once, unless the caller names one.
export WINEPREFIX="${WINEPREFIX:-$top/build-windows/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}" WINEARCH="${WINEARCH:-win64}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >"$WINEPREFIX.log" 2>&1 || { cat "$WINEPREFIX.log" >&2; exit 1; }
fi
cmake --build build-windows -j "$(nproc)"
