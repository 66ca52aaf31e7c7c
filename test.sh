#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux build, then the Windows
# stage (scripts/test-windows.sh: the cross-build and its tests under wine). Arguments go to
# the Linux ctest. Exits non-zero on any failure.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$top"
scripts/ensure-packages.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" "$@")
scripts/test-windows.sh
