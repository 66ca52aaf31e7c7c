#!/bin/sh
# Writes the record layouts that `lumetra-doc schema` prints into docs/document-tool.md,
# between its schema markers. Usage: tools/doc/update-schema.sh [LUMETRA_DOC]
# (default: build/bin/lumetra-doc; build it first).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
tool=${1:-$root/build/bin/lumetra-doc}
doc=$root/docs/document-tool.md
if [ ! -x "$tool" ]; then
    echo "update-schema: $tool not found; build the lumetra-doc target first" >&2
    exit 1
fi
grep -q '^<!-- schema:begin -->$' "$doc" && grep -q '^<!-- schema:end -->$' "$doc" || {
    echo "update-schema: $doc has no schema markers" >&2
    exit 1
}
schema=$(mktemp)
out=$(mktemp)
trap 'rm -f "$schema" "$out"' EXIT
"$tool" schema >"$schema"
awk -v schema="$schema" '
    /^<!-- schema:begin -->$/ { print; while ((getline line < schema) > 0) print line; skipping = 1; next }
    /^<!-- schema:end -->$/ { skipping = 0 }
    !skipping { print }
' "$doc" >"$out"
cat "$out" >"$doc"
echo "update-schema: wrote the record layouts into $doc"
