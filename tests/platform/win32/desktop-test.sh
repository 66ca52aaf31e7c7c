#!/usr/bin/env bash
# The desktop player under wine, seen from outside: the "KRZManager" window appears, a second
# player (the built-in demo, with its music) replaces the first (which ends with status 0),
# --suspend hides the window and --resume shows it again, --quit ends the player with status 0
# (after music has played: the media backend's end must not crash it), and a document that is not
# one shows the message box "Cannot open file: Wrong file format." titled "Lumetra Manager"
# and ends with status 1. Runs in the current wine prefix and display.
# Usage: desktop-test.sh BIN_DIR TESTS_DIR DOCUMENT
set -euo pipefail
lumetra="$1/lumetra.exe"
probe="$2/window_probe.exe"
document="$3"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/lumetra-desktop-XXXXXX")"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    for log in "$scratch"/*.log; do echo "--- $log" >&2; cat "$log" >&2; done
    exit 1
}
windows() { wine "$probe" list | tr -d '\r'; }
# Waits up to 30 s (wine starts slowly on a loaded machine) until `windows` matches $1.
wait_for() {
    for _ in $(seq 1 150); do
        if [[ "$(windows)" =~ $1 ]]; then return 0; fi
        sleep 0.2
    done
    fail "waited for windows matching '$1', have: $(windows)"
}

wine "$lumetra" "$document" >"$scratch/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for '^KRZManager [0-9a-fA-F]+ shown$'
first_window="$(windows)"

wine "$lumetra" >"$scratch/second.log" 2>&1 &
second=$!
pids+=("$second")
wait "$first" || fail "the first player ended with status $? when replaced"
wait_for '^KRZManager [0-9a-fA-F]+ shown$'
[[ "$(windows)" != "$first_window" ]] || fail "the second player's window is the first's"
[[ "$(windows | wc -l)" == 1 ]] || fail "more than one player window: $(windows)"

wine "$lumetra" --suspend || fail "--suspend"
wait_for '^KRZManager [0-9a-fA-F]+ hidden$'
wine "$lumetra" --resume || fail "--resume"
wait_for '^KRZManager [0-9a-fA-F]+ shown$'
wine "$lumetra" --quit || fail "--quit"
wait "$second" || fail "the player ended with status $? after --quit"
[[ -z "$(windows)" ]] || fail "a window is left: $(windows)"
if wine "$lumetra" --suspend 2>/dev/null; then fail "--suspend without a player succeeded"; fi

printf 'not a document' >"$scratch/broken.lumetra"
wine "$lumetra" "$(winepath -w "$scratch/broken.lumetra")" >"$scratch/broken.log" 2>&1 &
broken=$!
pids+=("$broken")
box="$(wine "$probe" errorbox | tr -d '\r')" || fail "no message box for a broken document"
[[ "$box" == "Lumetra Manager: Cannot open file: Wrong file format." ]] || fail "the box said: $box"
status=0
wait "$broken" || status=$?
[[ "$status" == 1 ]] || fail "a broken document ended with status $status, not 1"
echo "Desktop test under wine: passed"
