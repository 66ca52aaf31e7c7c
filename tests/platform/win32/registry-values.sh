#!/usr/bin/env bash
# Runs settings_probe.exe (every setting changed, autorun on) in the current wine prefix and
# checks with wine's own `reg query` that the values read back under the settings key and the
# Run key with exactly their stored names, types and data. Usage: registry-values.sh PROBE.exe
set -euo pipefail
probe="$1"
wine "$probe"

settings="$(wine reg query 'HKCU\Software\Quillfern\Lumetra Maker' | tr -d '\r')"
expected_settings='    "Icon smoothing"    REG_DWORD    0x1
    "Mute"    REG_DWORD    0x0
    "PicPos"    REG_DWORD    0x1
    "Sleep time"    REG_DWORD    0x2
    "Sound Volume"    REG_DWORD    0x28
    Show dialog    REG_DWORD    0x0'
actual_settings="$(grep '^    ' <<<"$settings" | sort)"
if [[ "$actual_settings" != "$(sort <<<"$expected_settings")" ]]; then
    echo "FAILED: the settings key reads back as" >&2
    echo "$settings" >&2
    echo "expected the values" >&2
    echo "$expected_settings" >&2
    exit 1
fi

run="$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Lumetra | tr -d '\r')"
probe_windows="$(winepath -w "$probe" | tr -d '\r')"
expected_run="    Lumetra    REG_SZ    \"$probe_windows\" -d"
if ! grep -qxF "$expected_run" <<<"$run"; then
    echo "FAILED: the Run value reads back as" >&2
    echo "$run" >&2
    echo "expected" >&2
    echo "$expected_run" >&2
    exit 1
fi
echo "Registry values read back as stored: 7 passed, 0 failed"
