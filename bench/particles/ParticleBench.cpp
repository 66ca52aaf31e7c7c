// Cost of the particle rules: one frame of a rain layer (every drop's update, then the vertex
// rewrite) against a plain loop that only writes the same vertices, for 10,000 and 100,000
// drops, and one frame of each creature, swaying and atmosphere layer at 10,000 sprites, on
// the recording device (CPU only). Reported per particle per frame.

#include <benchmark/benchmark.h>

#include <cstring>

#include "base/Random.h"
#include "particles/Atmosphere.h"
#include "particles/FishConstructor.h"
#include "particles/FlowConstructor.h"
#include "particles/StaticSprites.h"
#include "particles/SpriteArrayObj.h"
#include "platform/render/RecordingDevice.h"
#include "scene/SceneContext.h"

namespace {

using namespace lumetra;

struct Scene {
    Scene() {
        context.device = &device;
        context.geometry.pictureWidth = 1920;
        context.geometry.pictureHeight = 1080;
        ds_srand(1);
    }
    RecordingDevice device{64, 64};
    SceneContext context;
};

std::unique_ptr<DS_SpriteArrayObj> Rain(Scene& scene, uint32_t count) {
    DS_RainConstructor rain;
    rain.count.value = count;
    rain.size.value = 24;
    rain.pulseRate = 0.6f;
    rain.pulseMin = 0.3f;
    auto object = rain.CreateObject(scene.context);
    return std::unique_ptr<DS_SpriteArrayObj>(static_cast<DS_SpriteArrayObj*>(object.release()));
}

void RainFrame(benchmark::State& state) {
    Scene scene;
    auto object = Rain(scene, static_cast<uint32_t>(state.range(0)));
    float t = 0;
    for (auto _ : state) {
        t += 1 / 60.0f;
        object->Update(t);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same vertex writes with no rules: each particle's quad at its position.
void PlainVertexWrite(benchmark::State& state) {
    Scene scene;
    auto object = Rain(scene, static_cast<uint32_t>(state.range(0)));
    float shift = 0;
    for (auto _ : state) {
        shift += 1;
        void* data = nullptr;
        object->vertexBuffer->Lock(0, 0, &data, 0);
        auto* v = static_cast<DX_V::PCT*>(data);
        for (const Particle& p : object->particles) {
            const float x = p.position.x, y = p.position.y + shift;
            const float hw = p.halfWidth, hh = p.halfHeight;
            v[0] = {x - hw, y + hh, 0, p.colour, 0, 1};
            v[1] = {x - hw, y - hh, 0, p.colour, 0, 0};
            v[2] = {x + hw, y + hh, 0, p.colour, 1, 1};
            v[3] = {x + hw, y - hh, 0, p.colour, 1, 0};
            v += 4;
        }
        object->vertexBuffer->Unlock();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One frame of a creature, swaying or atmosphere layer of the given count over the whole
// picture, against the rain's in the same run.
template <class Layer>
void LayerFrame(benchmark::State& state) {
    Scene scene;
    Layer layer;
    layer.count.value = static_cast<uint32_t>(state.range(0));
    layer.size.value = 24;
    layer.pulseRate = 0.6f;
    auto created = layer.CreateObject(scene.context);
    auto* object = static_cast<DS_SpriteArrayObj*>(created.get());
    float t = 0;
    for (auto _ : state) {
        t += 1 / 60.0f;
        object->Update(t);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(RainFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerFrame<DS_FishConstructor>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerFrame<DS_BirdConstructor>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerFrame<DS_GhostConstructor>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerFrame<DS_StatObjConstructor>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerFrame<DS_FlowerConstructor>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerFrame<DS_DischargeConstructor>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerFrame<DS_GrassConstructor>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerFrame<DS_FogConstructor>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerFrame<DS_LightingConstructor>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerFrame<DS_GodRayConstructor>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerFrame<DS_SparkleConstructor>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainVertexWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
