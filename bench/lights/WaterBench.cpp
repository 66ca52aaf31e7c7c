// The water ring light's simulation step (four sweeps) and its vertex making, per grid cell,
// at the default grid of a 1280 × 800 picture and at the largest grid; the code rain's step
// and cell visit at a 1920 × 1080 picture with 16-pixel cells.

#include <benchmark/benchmark.h>

#include <vector>

#include "lights/CodeRain.h"
#include "lights/WaterSimulation.h"

namespace {

using namespace lumetra;

// Arguments: column factor × 100, picture height over width × 1000.
void Prepare(WaterSimulation& water, const benchmark::State& state) {
    water.Build(state.range(0) / 100.0, 1.0, state.range(1) / 1000.0);
    water.random = [n = 0]() mutable { return n = (n * 1103515245 + 12345) & 0x7FFF; };
    for (int i = 0; i < 8; ++i) water.Drop();
}

void WaterStep(benchmark::State& state) {
    WaterSimulation water;
    Prepare(water, state);
    for (auto _ : state) water.Step();
    state.counters["cells"] = water.VertexCount();
    state.counters["ns/cell"] = benchmark::Counter(
        static_cast<double>(water.VertexCount()) * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(WaterStep)->Args({100, 625})->Args({300, 1000});

void WaterVertices(benchmark::State& state) {
    WaterSimulation water;
    Prepare(water, state);
    for (int i = 0; i < 20; ++i) water.Step();
    std::vector<WaterVertex> out(water.VertexCount());
    for (auto _ : state) {
        water.MakeVertices({0, 120, 0}, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns/cell"] = benchmark::Counter(
        static_cast<double>(water.VertexCount()) * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(WaterVertices)->Args({100, 625})->Args({300, 1000});

void CodeRainFrame(benchmark::State& state) {
    CodeRain rain;
    rain.Build(1920 / 16 + 1, 1080 / 16 + 1, 16, 60, 50, true, CodeRain::kEither);
    for (int i = 0; i < 200; ++i) rain.Step();
    uint32_t lit = 0;
    for (auto _ : state) {
        rain.Step();
        rain.VisitAndAge([&](uint32_t, uint32_t, uint32_t, CodeRain::Class) { ++lit; });
    }
    benchmark::DoNotOptimize(lit);
}
BENCHMARK(CodeRainFrame);

}  // namespace

BENCHMARK_MAIN();
