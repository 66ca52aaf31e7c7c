#!/usr/bin/env bash
# The Windows stage: cross-builds (scripts/build-windows.sh) and runs the Windows tests under
# wine, in a throw-away wine prefix and a private HOME, under Xvfb. Wine is started once
# (wineboot) for the whole run and stopped at the end. Extra arguments go to ctest.
#
# A step that cannot run on this machine says so and is skipped; a test that fails fails the
# stage. LUMETRA_SKIP_WINDOWS=1 skips the whole stage (say so when you use it).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
if [[ "${LUMETRA_SKIP_WINDOWS:-0}" == 1 ]]; then
    echo "Windows stage skipped: LUMETRA_SKIP_WINDOWS=1"
    exit 0
fi
if [[ "${1:-}" != --inside-xvfb ]]; then
    if [[ -z "${DISPLAY:-}" ]]; then
        exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" --inside-xvfb "$@"
    fi
else
    shift
fi
start=$SECONDS
scripts/build-windows.sh
echo "Windows cross-build took $((SECONDS - start)) s"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/lumetra-wine-XXXXXX")"
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
export WINEDEBUG=-all WINEARCH=win64
# No prompt for the .NET and HTML runtimes, which the tests do not use.
export WINEDLLOVERRIDES="mscoree=;mshtml="
mkdir -p "$HOME" "$WINEPREFIX"
# A null sound device: no card is needed and nothing plays.
mkdir -p "$XDG_CONFIG_HOME"
printf '[general]\ndrivers=null\n' > "$HOME/.alsoftrc"
# Wine's sound goes through ALSA: its null device lets DirectSound open and play (silently)
# on a machine without a card.
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

wine_start=$SECONDS
wineserver -p 600  # keeps the server (and so the prefix) up between the tests' wine runs
wineboot -i >"$scratch/wineboot.log" 2>&1 || { cat "$scratch/wineboot.log" >&2; exit 1; }
echo "Wine prefix made in $((SECONDS - wine_start)) s"

tests_start=$SECONDS
ctest --test-dir build-windows --output-on-failure -j "$(nproc)" "$@"
echo "Windows tests under wine took $((SECONDS - tests_start)) s"

# What a settings change leaves in the registry, as wine's own reg tool reads it.
"$top/tests/platform/win32/registry-values.sh" "$top/build-windows/tests/settings_probe.exe"

# The built-in demo (compiled under wine at build time) with its library, as a user runs it:
# frames offscreen and the contact sheet. The programs' options and errors are player_cli_tests'.
demo="$scratch/demo"
mkdir -p "$demo"
wine "$top/build-windows/bin/lumetra.exe" --headless --size 320x180 --frames 12 \
    --out "$demo/frames" --preview "$demo/preview.png"
frames=$(find "$demo/frames" -name 'frame-*.png' | wc -l)
if [[ "$frames" != 12 || ! -s "$demo/preview.png" ]]; then
    echo "lumetra.exe --headless wrote $frames frames of 12 and $demo/preview.png: $(ls -l "$demo/preview.png" 2>&1)" >&2
    exit 1
fi
echo "lumetra.exe --headless drew the built-in demo's 12 frames and the preview under wine"

# The desktop player from outside: its window, a second instance replacing the first, the
# suspend, resume and quit messages, and the message box of a broken document.
desktop_start=$SECONDS
"$top/tests/platform/win32/desktop-test.sh" "$top/build-windows/bin" "$top/build-windows/tests" \
    "$(winepath -w "$top/tests/fuzz/corpus/minimal.lumetra" | tr -d '\r')"
echo "Desktop test under wine took $((SECONDS - desktop_start)) s"
