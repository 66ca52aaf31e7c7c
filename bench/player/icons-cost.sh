#!/usr/bin/env bash
# The desktop icons' cost: the player as the desktop background at 1920x1080 under Xvfb with
# a desktop folder of 50 files, at "Sleep time" 0 (a frame every 10 ms asked, so the frame
# rate is bound by the CPU), with the icons shown and with --no-icons, alternating: frames
# presented a second, the frame-interval mean (the player's --verbose), the player's CPU, and
# how often the icons were painted and uploaded (once each while nothing changes). Last, the
# time from a file made in the folder to its icon on the screen (the label's pixels read back
# from the root window).
#   bench/player/icons-cost.sh [SECONDS] [ROUNDS]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
player="${LUMETRA_PLAYER:-$top/build/bin/lumetra}"
seconds="${1:-8}"
rounds="${2:-2}"
work="$(mktemp -d)"
trap 'kill "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" ALSOFT_DRIVERS=null
mkdir -p "$XDG_CONFIG_HOME/Quillfern/Lumetra Maker" "$HOME/Desktop"
printf 'Show dialog=0\n"Sleep time"=0\n' >"$XDG_CONFIG_HOME/Quillfern/Lumetra Maker/settings"
for i in $(seq -w 1 50); do echo "$i" >"$HOME/Desktop/file $i.txt"; done

source "$top/bench/player/xvfb.sh"
start_xvfb "$work" -noreset

printf '%-12s %10s %10s %12s %s\n' "" "frames/s" "mean ms" "player CPU" "icons painted / uploaded"
for round in $(seq "$rounds"); do
    for mode in shown hidden; do
        args=(--no-tray --verbose)
        [[ $mode == hidden ]] && args+=(--no-icons)
        "$player" "${args[@]}" 2>"$work/$mode.log" &
        pid=$!
        sleep 3                           # start-up is not counted
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "lumetra ($mode) ended at start-up: $(cat "$work/$mode.log")"
            exit 1
        fi
        c0=$(cpu "$pid")
        sleep "$seconds"
        c1=$(cpu "$pid")
        kill -TERM "$pid"
        wait "$pid" || true
        rate=$(sed -n 's/.* frames presented, \([0-9.]*\) a second.*/\1/p' "$work/$mode.log")
        mean=$(sed -n 's/.*frame interval \([0-9.]*\) ms on average.*/\1/p' "$work/$mode.log")
        icons=$(sed -n 's/.*desktop icons painted \([0-9]*\) and uploaded \([0-9]*\).*/\1 \/ \2/p' "$work/$mode.log")
        printf '%-12s %10.1f %10.1f %11s%% %s\n' "$mode" "$rate" "$mean" \
            "$(echo "scale=0; 100 * ($c1 - $c0) / $seconds" | bc)" "${icons:--}"
    done
done

# A new file: from its creation to its label's white on the root window.
"$player" --no-tray 2>/dev/null &
pid=$!
sleep 4
probe="$work/probe"
cat >"$probe.c" <<'C'
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
/* Waits until the rectangle (x y w h) holds more than 10 near-white pixels; prints the ms. */
int main(int argc, char** argv) {
    Display* d = XOpenDisplay(0);
    int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    for (;;) {
        XImage* im = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
        int white = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                unsigned long p = XGetPixel(im, i, j);
                if (((p >> 16) & 255) > 224 && ((p >> 8) & 255) > 224 && (p & 255) > 224) ++white;
            }
        XDestroyImage(im);
        clock_gettime(CLOCK_MONOTONIC, &b);
        double ms = (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
        if (white > 10 || ms > 5000) { printf("%.0f\n", ms); return white > 10 ? 0 : 1; }
    }
}
C
cc -O2 "$probe.c" -o "$probe" -lX11
# The 51st file ("zz") goes to the grid's cell after the 50 others (11 rows of 92 px fit
# 1080 px: column 4, row 6); its label's rectangle.
cell_w=104 cell_h=92 margin=8 rows=$(( (1080 - 2 * margin) / cell_h ))
col=$(( 50 / rows )) row=$(( 50 % rows ))
lx=$(( margin + col * cell_w )) ly=$(( margin + row * cell_h + 56 ))
echo new >"$HOME/Desktop/zz new.txt"
ms=$("$probe" "$lx" "$ly" "$cell_w" 32) || ms="not seen within 5000"
echo "new file to its icon on screen: $ms ms"
kill -TERM "$pid"
wait "$pid" || true
