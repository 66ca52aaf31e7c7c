#!/usr/bin/env bash
# The player as the desktop background at 1920x1080 under Xvfb, at the default setting
# ("Sleep time" 1: a frame every 30 ms, 33 a second asked): frames presented a second (the
# player's own count of frames handed to the X server, --verbose) and CPU of the player and of
# the X server, for each present path in the same run; then mpv playing a 1080p30 video in the
# same Xvfb, when mpv is installed (skipped otherwise). With the MIT-SHM path also: the player's
# CPU while an xterm covers the whole screen, and how long after a screen size change (xrandr
# --fb) the first frame of the new size was presented (the player's --verbose). Last, the
# player's wake-ups a second while suspended (all its threads). The frame rate is counted from
# the first presented frame over the shown window only, in a run of its own; the covered,
# resized and suspended states are measured in a second run.
#   bench/player/desktop-cost.sh [SECONDS]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
player="${LUMETRA_PLAYER:-$top/build/bin/lumetra}"
seconds="${1:-10}"
work="$(mktemp -d)"
trap 'kill "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" ALSOFT_DRIVERS=null
mkdir -p "$XDG_CONFIG_HOME/Quillfern/Lumetra Maker"   # no settings file: the defaults

source "$top/bench/player/xvfb.sh"
start_xvfb "$work"

share() { echo "scale=0; 100 * ($1) / $seconds" | bc; }
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }

# Starts a player and waits for its first presented frame (start-up is not counted).
start_player() {  # LOG [env...]
    local log=$1; shift
    env "$@" "$player" --verbose 2>"$log" &
    pid=$!
    until grep -q 'first frame presented' "$log" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    sleep 1
}

printf '%-22s %14s %12s %12s\n' "" "frames/s" "player CPU" "X CPU"
for path in shm swap; do
    # Shown the whole time: the player's own count of presented frames over this window only.
    if ! start_player "$work/$path.log" LUMETRA_PRESENT=$path; then
        echo "lumetra ($path) ended at start-up: $(cat "$work/$path.log")"
        continue
    fi
    p0=$(cpu "$pid") x0=$(cpu "$xvfb")
    sleep "$seconds"
    p1=$(cpu "$pid") x1=$(cpu "$xvfb")
    "$player" --quit
    wait "$pid" || true
    rate=$(sed -n 's/.*frames presented, \([0-9.]*\) a second.*/\1/p' "$work/$path.log")
    printf '%-22s %14.1f %11s%% %11s%%\n' "lumetra ($path)" "${rate:-0}" \
        "$(share "$p1 - $p0")" "$(share "$x1 - $x0")"
done

# With the MIT-SHM path, a second player: covered, resized, then suspended.
if start_player "$work/states.log" LUMETRA_PRESENT=shm; then
    if command -v xterm >/dev/null; then   # covered by a full-screen xterm
        xterm -geometry 400x200+0+0 -e sleep 3600 &
        cover=$!
        sleep 2
        c0=$(cpu "$pid")
        sleep "$seconds"
        c1=$(cpu "$pid")
        kill "$cover"
        wait "$cover" 2>/dev/null || true
        covered="$(share "$c1 - $c0")"
    fi
    if command -v xrandr >/dev/null; then  # the screen shrinks, then grows
        output=$(xrandr | awk '/ connected/ { print $1; exit }')
        xrandr --output "$output" --off --fb 1280x720
        sleep 1
        xrandr --fb 1920x1080
        sleep 1
        resized=$(sed -n 's/.*first frame of that size presented \([0-9.]*\) ms later.*/\1/p' \
            "$work/states.log" | tr '\n' ' ')
    fi
    "$player" --suspend                    # and, suspended, its wake-ups
    sleep 2                                # the last frame and any ending thread are past
    w0=$(wakeups "$pid")
    sleep 2
    w1=$(wakeups "$pid")
    "$player" --quit
    wait "$pid" || true
fi

if command -v mpv >/dev/null; then
    # A 1080p30 video made here (nothing is downloaded): ten seconds of a test pattern.
    video="$work/video.mkv"
    if mpv --no-config --really-quiet "av://lavfi:testsrc2=size=1920x1080:rate=30:duration=10" \
        --o="$video" --ovc=libx264 --no-audio >/dev/null 2>&1; then
        mpv --no-config --fs --loop-file=inf --no-audio --hwdec=no "$video" \
            >"$work/mpv.log" 2>&1 &
        pid=$!
        sleep 3
        p0=$(cpu "$pid") x0=$(cpu "$xvfb")
        sleep "$seconds"
        p1=$(cpu "$pid") x1=$(cpu "$xvfb")
        kill "$pid"
        wait "$pid" || true
        dropped=$(grep -o 'Dropped: [0-9]*' "$work/mpv.log" | tail -n1 || true)
        printf '%-22s %14s %11s%% %11s%%   %s\n' "mpv (1080p30 video)" "30 asked" \
            "$(share "$p1 - $p0")" "$(share "$x1 - $x0")" "${dropped:-no frames dropped}"
    else
        echo "mpv cannot encode a test video here: skipped"
    fi
else
    echo "mpv is not installed: the comparison with a video player is skipped"
fi
[[ -n "${covered:-}" ]] && echo "covered by a full-screen xterm (shm): player CPU ${covered}%"
[[ -n "${resized:-}" ]] && echo "screen size change to its first full-size frame: ${resized}ms (shrink, grow)"
[[ -n "${w1:-}" ]] && echo "suspended: $(( (w1 - w0) / 2 )) wake-ups a second (all the player's threads)"
echo "asked: 33.3 frames a second (one every 30 ms)"
