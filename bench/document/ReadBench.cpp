// Reading speed of scene documents:
//  - a 64 MB document made mostly of stored files, as the player reads it (the stored files
//    stay views into the loaded bytes) and from a span (one copy first), against memcpy of
//    the same bytes into a warm buffer and into fresh blocks of the stored files' sizes;
//  - a document of 2048 slides (the most a document may hold), each with its light and
//    camera: items per second.

#include <benchmark/benchmark.h>

#include <cstring>

#include "show/Document.h"

namespace lumetra {
namespace {

constexpr size_t kStoredFiles = 64;
constexpr size_t kFileBytes = 1 << 20;
constexpr size_t kSlides = 2048;

std::vector<uint8_t> StoredFilesDocument() {
    SceneDocument doc;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->light = std::make_shared<DS_2D_Light>();
    doc.root->slides.push_back(slide);
    for (size_t i = 0; i < kStoredFiles; ++i) {
        std::vector<uint8_t> bytes(kFileBytes, static_cast<uint8_t>(i));
        doc.resources->storedFiles.push_back(
            {{u"C:\\Music\\track.mp3", i}, {{0, u"", std::move(bytes), u"C:\\Music\\track.mp3"}}});
    }
    return WriteDocument(doc);
}

std::vector<uint8_t> ManySlidesDocument() {
    SceneDocument doc;
    for (size_t i = 0; i < kSlides; ++i) {
        auto slide = std::make_shared<DS_SlideContainer>();
        slide->name.value = u"Slide";
        slide->light = std::make_shared<DS_2D_Light>();
        slide->light->picture.path = u"C:\\Users\\Public\\Pictures\\lake.png";
        doc.root->slides.push_back(slide);
    }
    return WriteDocument(doc);
}

void BM_ReadStoredFiles(benchmark::State& state) {
    const auto bytes = std::make_shared<const std::vector<uint8_t>>(StoredFilesDocument());
    for (auto _ : state) {
        SceneDocument doc = ReadDocument(bytes);
        benchmark::DoNotOptimize(doc.resources->storedFiles.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes->size()));
}

void BM_ReadStoredFilesFromSpan(benchmark::State& state) {
    const auto bytes = StoredFilesDocument();
    for (auto _ : state) {
        SceneDocument doc = ReadDocument(std::span<const uint8_t>(bytes));
        benchmark::DoNotOptimize(doc.resources->storedFiles.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_MemcpyWarm(benchmark::State& state) {
    const auto bytes = StoredFilesDocument();
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The same bytes copied into fresh blocks of the stored files' sizes: what reading must do at
// the least (it hands every stored file a block of its own).
void BM_MemcpyFresh(benchmark::State& state) {
    const auto bytes = StoredFilesDocument();
    for (auto _ : state) {
        std::vector<std::vector<uint8_t>> blocks;
        for (size_t i = 0; i < kStoredFiles; ++i) {
            const uint8_t* from = bytes.data() + i * kFileBytes;
            blocks.emplace_back(from, from + kFileBytes);
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_ReadManySlides(benchmark::State& state) {
    const auto bytes = ManySlidesDocument();
    for (auto _ : state) {
        SceneDocument doc = ReadDocument(bytes);
        benchmark::DoNotOptimize(doc.root->slides.data());
    }
    // Each slide is three items: the slide, its light and the light's camera.
    state.counters["slides/s"] =
        benchmark::Counter(double(kSlides), benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(3 * kSlides));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

BENCHMARK(BM_ReadStoredFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStoredFilesFromSpan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadManySlides)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumetra

BENCHMARK_MAIN();
