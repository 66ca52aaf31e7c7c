#!/usr/bin/env bash
# What the tray icon and the settings dialog cost the desktop player: frame-interval
# steadiness (the player's --verbose summary: mean, standard deviation, 99th percentile,
# longest) and memory (resident, and its peak), with the tray item and the shown dialog
# against --no-tray, at the default setting (a frame every 30 ms), on a 1920x1080 Xvfb of its
# own with a private session bus. The runs alternate, twice each, so that the machine's load
# falls on both alike.
#   bench/player/tray-cost.sh [SECONDS]
set -euo pipefail
if [[ -z "${LUMETRA_TRAY_BENCH_INNER:-}" ]]; then
    # No accessibility bus and no GIO file-system daemons on the private bus (as in the tests).
    export LUMETRA_TRAY_BENCH_INNER=1 NO_AT_BRIDGE=1 GTK_A11Y=none GIO_USE_VFS=local GVFS_DISABLE_FUSE=1
    exec dbus-run-session -- "$0" "$@"
fi
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
player="${LUMETRA_PLAYER:-$top/build/bin/lumetra}"
seconds="${1:-10}"
work="$(mktemp -d)"
trap 'kill "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" ALSOFT_DRIVERS=null
mkdir -p "$XDG_CONFIG_HOME/Quillfern/Lumetra Maker"   # no settings file: the defaults (dialog shown)

source "$top/bench/player/xvfb.sh"
start_xvfb "$work"

printf '%-10s %9s %9s %9s %9s %9s %11s %11s\n' "" "frames/s" "mean ms" "sd ms" "p99 ms" "max ms" "RSS MiB" "peak MiB"
for round in 1 2; do
    for mode in no-tray tray; do
        args=(--verbose)
        [[ $mode == no-tray ]] && args+=(--no-tray)
        "$player" "${args[@]}" 2>"$work/$mode.log" &
        pid=$!
        sleep 3                               # start-up is not counted
        sleep "$seconds"
        rss=$(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
        hwm=$(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
        "$player" --quit
        wait "$pid" || true
        rate=$(sed -n 's/.*frames presented, \([0-9.]*\) a second.*/\1/p' "$work/$mode.log")
        read -r mean sd p99 max < <(sed -n 's/.*frame interval \([0-9.]*\) ms on average, standard deviation \([0-9.]*\) ms, 99th percentile \([0-9.]*\) ms, longest \([0-9.]*\) ms.*/\1 \2 \3 \4/p' "$work/$mode.log")
        printf '%-10s %9.1f %9.1f %9.1f %9.1f %9.1f %11s %11s\n' "$mode" "${rate:-0}" "${mean:-0}" "${sd:-0}" \
            "${p99:-0}" "${max:-0}" "$rss" "$hwm"
    done
done
echo "asked: a frame every 30 ms"
