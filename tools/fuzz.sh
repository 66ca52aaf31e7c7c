#!/usr/bin/env bash
# Long fuzzing run of the document reader: builds the libFuzzer target with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/, then fuzzes from the seed
# corpus for SECONDS (default 600). New inputs go to build-fuzz/corpus; crashes to
# build-fuzz/crashes (add a crash to tests/fuzz/corpus once it is mended, so every test run
# replays it).
#   tools/fuzz.sh [SECONDS] [extra libFuzzer flags...]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
seconds="${1:-600}"
shift || true
scripts/ensure-packages.sh
# Every library is built with coverage instrumentation so the fuzzer sees inside the reader.
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [[ ! -f build-fuzz/build.ninja ]]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLUMETRA_FUZZ=ON -DLUMETRA_TESTS=ON -DLUMETRA_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_C_FLAGS="$sanitizers" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"
fi
cmake --build build-fuzz --target document_fuzz -j "$(nproc)"
mkdir -p build-fuzz/corpus build-fuzz/crashes
exec build-fuzz/bin/document_fuzz build-fuzz/corpus tests/fuzz/corpus \
    -dict=tests/fuzz/document.dict -max_total_time="$seconds" -max_len=65536 \
    -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 \
    -artifact_prefix=build-fuzz/crashes/ -print_final_stats=1 "$@"
