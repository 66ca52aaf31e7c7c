#!/usr/bin/env bash
# Time from process start to the first frame written, and peak memory, of the headless player
# playing the built-in demo at 1920x1080 (three runs).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
player="${1:-$top/build/bin/lumetra}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for _ in 1 2 3; do
    /usr/bin/time -f "%e s to the first frame written, %M KB peak memory" \
        "$player" --headless --frames 1 --screenshot "$out/first.png"
done
