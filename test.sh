#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$top"
scripts/ensure-packages.sh
scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
