#!/usr/bin/env bash
# Installs what is missing, builds, and plays the built-in demo: as the desktop background
# when a display exists (until `build/bin/lumetra --quit`), otherwise offscreen for a few
# seconds, writing every frame and a contact sheet of them, and saying where they are.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$top"
scripts/ensure-packages.sh
scripts/build.sh
if [[ -n "${DISPLAY:-}" && ( -n "${WAYLAND_DISPLAY:-}" || "${XDG_SESSION_TYPE:-}" == wayland ) ]]; then
    # A Wayland session's desktop background cannot be taken yet: a window (through XWayland).
    echo "Wayland session: playing the built-in demo in a window; end it with: build/bin/lumetra --quit"
    exec build/bin/lumetra --window --size 1280x720 "$@"
fi
if [[ -n "${DISPLAY:-}" ]]; then
    echo "Playing the built-in demo as the desktop background; end it with: build/bin/lumetra --quit"
    exec build/bin/lumetra "$@"
fi
rm -rf out/frames
build/bin/lumetra --headless --size 1280x720 --frames 150 --out out/frames \
    --preview out/preview.png --screenshot out/last-frame.png "$@"
echo "Played 5 seconds of the built-in demo offscreen:"
echo "  frames:        $top/out/frames/frame-00000.png ... frame-00149.png"
echo "  contact sheet: $top/out/preview.png"
echo "  last frame:    $top/out/last-frame.png"
