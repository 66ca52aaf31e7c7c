#!/usr/bin/env bash
# CPU cost of the player as the desktop window at 1920x1080 under Xvfb with "Sleep time" 1
# (30 ms frames), against the same number of frames rendered headless; and the wake-ups a
# second while suspended.
#   bench/player/desktop-cost.sh [SECONDS]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
player="${LUMETRA_PLAYER:-$top/build/bin/lumetra}"
seconds="${1:-10}"
work="$(mktemp -d)"
trap 'kill "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" ALSOFT_DRIVERS=null
mkdir -p "$XDG_CONFIG_HOME/Quillfern/Lumetra Maker"
printf '"Sleep time"=1\n' > "$XDG_CONFIG_HOME/Quillfern/Lumetra Maker/settings"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
until [[ -s "$work/display" ]]; do sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"

ticks=$(getconf CLK_TCK)
cpu() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"; }
switches() { awk '/voluntary_ctxt_switches/ && !/non/ { print $2 }' "/proc/$1/status"; }

"$player" 2>/dev/null &
pid=$!
sleep 2                                   # start-up is not counted
start=$(cpu "$pid")
sleep "$seconds"
window=$(echo "$(cpu "$pid") - $start" | bc)
"$player" --suspend
sleep 1
before=$(switches "$pid")
sleep "$seconds"
wakeups=$(( ($(switches "$pid") - before) / seconds ))
"$player" --quit
wait "$pid" || true

frames=$(( seconds * 1000 / 30 ))
/usr/bin/time -f "%U %S" -o "$work/headless" "$player" --headless --size 1920x1080 --frames "$frames" >/dev/null 2>&1
headless=$(awk '{ printf "%.2f", $1 + $2 }' "$work/headless")
echo "desktop window: ${window} s CPU for ${seconds} s (~${frames} frames at 30 ms)"
echo "headless:       ${headless} s CPU for ${frames} frames (start-up included)"
echo "ratio:          $(echo "scale=2; $window / $headless" | bc)"
echo "suspended:      ${wakeups} wake-ups a second"
