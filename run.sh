#!/usr/bin/env bash
# Installs what is missing, builds, and shows the document tool at work on the sample
# scene: compiles it from JSON, checks it through the player's own classes and dumps it
# back to JSON. (The player itself takes over this script once it exists.)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$top"
scripts/ensure-packages.sh
scripts/build.sh
mkdir -p out
doc=build/bin/lumetra-doc
"$doc" compile docs/examples/one-slide.json -o out/one-slide.lumetra
echo "Compiled docs/examples/one-slide.json -> out/one-slide.lumetra ($(stat -c %s out/one-slide.lumetra) bytes)"
"$doc" check out/one-slide.lumetra
"$doc" dump out/one-slide.lumetra -o out/one-slide.dump.json
echo "Dumped it back to out/one-slide.dump.json (payloads beside it)"
