#!/usr/bin/env bash
# The headless frame cost of the built-in demo under wine (the cross-built player_frame_cost.exe
# on WGL, through wine's GLX to Mesa's llvmpipe) against the Linux build (EGL surfaceless on
# the same llvmpipe), one after the other in the same run.
#
#   bench/player/wine-frame-cost.sh [WIDTHxHEIGHT] [FRAMES]
#
# Needs build/bin/player_frame_cost (the Linux build with benchmarks) and
# build-windows/bin/player_frame_cost.exe (scripts/build-windows.sh). Runs under xvfb-run when
# no display is there, in a throw-away wine prefix.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
size="${1:-1280x720}"
frames="${2:-60}"
linux="$top/build/bin/player_frame_cost"
windows="$top/build-windows/bin/player_frame_cost.exe"
for program in "$linux" "$windows"; do
    [[ -x "$program" || -f "$program" ]] || { echo "missing $program: build it first" >&2; exit 1; }
done
if [[ -z "${DISPLAY:-}" && "${LUMETRA_INSIDE_XVFB:-0}" != 1 ]]; then
    LUMETRA_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
fi
scratch="$(mktemp -d "${TMPDIR:-/tmp}/lumetra-wine-cost-XXXXXX")"
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree=;mshtml="
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT
wineboot -i >"$scratch/wineboot.log" 2>&1 || { cat "$scratch/wineboot.log" >&2; exit 1; }

echo "== Linux (EGL surfaceless)"
"$linux" "$size" "$frames"
echo "== Windows build under wine (WGL)"
wine "$windows" "$size" "$frames"
