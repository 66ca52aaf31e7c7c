#!/usr/bin/env bash
# Configures (once) and builds the project into build/. LUMETRA_WERROR=ON (at the first
# configure) makes warnings errors, as CI has them.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
if [[ ! -f build/build.ninja ]]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${LUMETRA_BUILD_TYPE:-RelWithDebInfo}" \
        -DLUMETRA_WERROR="${LUMETRA_WERROR:-OFF}"
fi
cmake --build build -j "$(nproc)"
