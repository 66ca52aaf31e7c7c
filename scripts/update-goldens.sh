#!/usr/bin/env bash
# Brings the reference images up to date: builds every test, runs the render tests with
# LUMETRA_UPDATE_GOLDENS=1 (which writes missing references and rewrites only those the
# rendered image no longer matches, printing by how much), then lists what changed with the
# difference images to look at before committing.
#   scripts/update-goldens.sh [extra ctest arguments, e.g. -R Particle]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
scripts/build.sh
rm -rf build/tests/render-failures
LUMETRA_UPDATE_GOLDENS=1 ctest --test-dir build -L render --output-on-failure -j "$(nproc)" "$@" \
    | grep -E '^golden:|tests passed|FAILED|Failed' || true
changed="$(git status --porcelain -- tests/golden)"
if [[ -z "$changed" ]]; then
    echo "Every reference image still matches; nothing was rewritten."
    exit 0
fi
echo "Changed reference images (look at each, and at its difference in build/tests/render-failures/):"
echo "$changed"
