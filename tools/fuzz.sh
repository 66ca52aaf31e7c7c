#!/usr/bin/env bash
# Long fuzzing runs: builds a libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, then fuzzes from its seed corpus for SECONDS
# (default 600). Targets: document (the document reader, the default), image (the picture
# decoder with the DDS reader), wave (the WAV reader of sound layers). New inputs go to
# build-fuzz/corpus-TARGET; crashes to build-fuzz/crashes-TARGET (add a crash to the target's
# seed corpus in tests/fuzz/ once it is mended, so every test run replays it).
#   tools/fuzz.sh [TARGET] [SECONDS] [extra libFuzzer flags...]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
target=document
case "${1:-}" in
    document|image|wave) target="$1"; shift ;;
    ''|[0-9]*|-*) ;;
    *) echo "fuzz.sh: unknown target $1 (document, image or wave)" >&2; exit 2 ;;
esac
seconds="${1:-600}"
shift || true
case "$target" in
    document) corpus=tests/fuzz/corpus; extra=(-dict=tests/fuzz/document.dict -max_len=65536) ;;
    image) corpus=tests/fuzz/image-corpus; extra=(-max_len=65536) ;;
    wave) corpus=tests/fuzz/wave-corpus; extra=(-max_len=16384) ;;
esac
scripts/ensure-packages.sh
# Every library is built with coverage instrumentation so the fuzzer sees inside the reader.
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [[ ! -f build-fuzz/build.ninja ]]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLUMETRA_FUZZ=ON -DLUMETRA_TESTS=ON -DLUMETRA_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_C_FLAGS="$sanitizers" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"
fi
cmake --build build-fuzz --target "${target}_fuzz" -j "$(nproc)"
mkdir -p "build-fuzz/corpus-$target" "build-fuzz/crashes-$target"
exec "build-fuzz/bin/${target}_fuzz" "build-fuzz/corpus-$target" "$corpus" \
    "${extra[@]}" -max_total_time="$seconds" \
    -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 \
    -artifact_prefix="build-fuzz/crashes-$target/" -print_final_stats=1 "$@"
