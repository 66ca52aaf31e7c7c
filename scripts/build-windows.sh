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
cmake --build build-windows -j "$(nproc)"
