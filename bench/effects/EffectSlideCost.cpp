// Headless frame cost of each screen effect, water light and the flame light on its own slide against the
// same slide without it, in one run on one device: median milliseconds a frame (each frame
// ends with glFinish, so the figures are whole frames on the software renderer). For scale,
// the cost of the plain slide plus one more full-screen textured quad drawn straight through
// the device is measured too: an effect near it costs about one extra pass.
//
//   effect_slide_cost [WIDTHxHEIGHT] [FRAMES]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "base/Random.h"
#include "effects/CentralEffects.h"
#include "effects/DirectionEffects.h"
#include "effects/FireFX.h"
#include "effects/PictureEffects.h"
#include "effects/WaterEffects.h"
#include "lights/FlameLight.h"
#include "lights/WaterLights.h"
#include "platform/headless/HeadlessDevice.h"
#include "player/DocumentSource.h"
#include "player/ScenePlayer.h"
#include "scene/LibraryNames.h"
#include "show/Document.h"
#include "show/SlideContainer.h"

namespace {

using namespace lumetra;
using Clock = std::chrono::steady_clock;
using Layers = std::vector<std::unique_ptr<DS_ABObj_Constructor>>;

// Builds a one-slide document whose light shows the library's default picture under the given
// layers, and returns its written bytes; every case below, the baseline included, goes through it,
// so cases differ only in the light type and layers passed in.
std::vector<uint8_t> Slide(std::shared_ptr<DS_2D_Light> light, Layers layers) {
    SceneDocument doc;
    auto slide = std::make_shared<DS_SlideContainer>();
    light->picture.path = kResourceLibraryName;
    light->picture.ident = kLibraryDefaultPicture;
    slide->light = std::move(light);
    slide->layers = std::move(layers);
    doc.root->slides.push_back(slide);
    return WriteDocument(doc);
}

// A single default-constructed layer of T, for the members that need no area of their own.
template <class T>
Layers One() {
    Layers layers;
    layers.push_back(std::make_unique<T>());
    return layers;
}

// One layer of T over the whole default picture (1280 × 800), for the members that draw an
// area of their own.
template <class T>
Layers OverThePicture() {
    auto layer = std::make_unique<T>();
    layer->area.corner1.value = {0, 0, 0};
    layer->area.corner2.value = {0, 800, 0};
    layer->area.corner3.value = {1280, 0, 0};
    layer->area.corner4.value = {1280, 800, 0};
    Layers layers;
    layers.push_back(std::move(layer));
    return layers;
}

// Pre-transformed position (x, y, z, rhw) and one texture coordinate, in the order D3DFVF_XYZRHW |
// D3DFVF_TEX1 expects; sizeof(RhwVertex) (six floats, 24 bytes) is the stream stride.
struct RhwVertex {
    float x, y, z, rhw, u, v;
};

// Median cost of `frames` frames at 30 a second; `extra` draws after each frame's scene.
double MedianMs(ScenePlayer& player, Device& device, unsigned frames,
                const std::function<void()>& extra = {}) {
    std::vector<double> ms;
    for (unsigned i = 0; i < frames; ++i) {
        const auto begin = Clock::now();
        // Scene time starts at 1 s and steps 1/30 s a frame, so 60 frames cover 1 s to about 2.97
        // s; the clock is read first, so the scene's update counts in each frame.
        player.FrameMove(1.0f + static_cast<float>(i) / 30.0f);
        player.Render();
        if (extra) extra();
        // Finishing inside the timed span makes each sample a whole drawn frame rather than the
        // time to queue it.
        device.Finish();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    // Partial sort to the middle: for an even count this takes the upper of the two middle samples
    // (60 samples give index 30). `frames` must be at least 1, which main's clamp and the warm-up
    // count of 5 keep.
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    unsigned width = 1920, height = 1080, frames = 60;
    // If the argument only partly matches, only the fields read are changed; "800" sets width
    // alone.
    if (argc > 1) std::sscanf(argv[1], "%ux%u", &width, &height);
    // A non-number gives 0 and is raised to 1; a negative count wraps to a huge unsigned value and
    // is cut to 1000 ("-5" becomes 1000).
    if (argc > 2) frames = std::clamp(static_cast<unsigned>(std::atoi(argv[2])), 1u, 1000u);
    auto device = CreateHeadlessDevice(width, height);
    if (!device) return 1;
    const ResourceLibrary library(DefaultLibraryDirectory());
    // Each case gets a fresh player and reseeds the random source to 1, so random effects start
    // from the same sequence in every row.
    const auto cost = [&](std::vector<uint8_t> document, const std::function<void()>& extra = {}) {
        ds_srand(1);
        ScenePlayer player(*device, library);
        player.Load(document);
        player.SetPicturePosition(2);
        MedianMs(player, *device, 5, extra);  // warm up: effects compiled, targets made
        return MedianMs(player, *device, frames, extra);
    };
    const double plain = cost(Slide(std::make_shared<DS_2D_Light>(), {}));

    // One more full-screen quad of the picture, through the device with no effect.
    D3DXIMAGE_INFO info;
    auto picture = device->CreateTextureFromFile(library.Directory().string() + "/DDS/2", &info);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Strip order bottom-left, top-left, bottom-right, top-right, with u and v from 0 to 1,
    // stretches the whole texture over the width × height target in two triangles.
    const RhwVertex quad[4] = {{0, h, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 0}, {w, h, 0, 1, 1, 1}, {w, 0, 0, 1, 1, 0}};
    auto buffer = device->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, D3DFVF_XYZRHW | D3DFVF_TEX1,
                                             D3DPOOL_MANAGED);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, quad, sizeof quad);
    buffer->Unlock();
    // `extra` runs after Render and before Finish, so this draw falls inside each timed frame;
    // texture, format and stream are set anew each frame because the scene's own drawing may
    // change them.
    const double pass = cost(Slide(std::make_shared<DS_2D_Light>(), {}), [&] {
        device->SetTexture(0, picture);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        device->SetStreamSource(0, buffer, 0, sizeof(RhwVertex));
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    });

    std::printf("%ux%u, %u frames; picture slide %.2f ms/frame; with one more textured "
                "full-screen quad %.2f ms (ratio %.2f)\n",
                width, height, frames, plain, pass, pass / plain);
    // Each row holds a factory rather than bytes, so a document is built only when its row is
    // measured.
    struct Row {
        const char* name;
        std::function<std::vector<uint8_t>()> document;
    };
    const Row rows[] = {
        {"DS_BackgroundCopy", [] { return Slide(std::make_shared<DS_2D_Light>(), One<DS_BackgroundCopy>()); }},
        {"DS_LightFX", [] { return Slide(std::make_shared<DS_2D_Light>(), One<DS_LightFX>()); }},
        {"DS_WavesFX", [] { return Slide(std::make_shared<DS_2D_Light>(), One<DS_WavesFX>()); }},
        {"DS_PatternBrush", [] {
             Layers layers;
             auto pattern = std::make_unique<DS_PatternBrush>();
             pattern->pattern.path = kResourceLibraryName;
             pattern->pattern.ident = 112;
             layers.push_back(std::move(pattern));
             return Slide(std::make_shared<DS_2D_Light>(), std::move(layers));
         }},
        {"DS_WaterFX", [] { return Slide(std::make_shared<DS_2D_Light>(), One<DS_WaterFX>()); }},
        {"DS_WaterFX (MainFX)", [] {
             Layers layers;
             auto water = std::make_unique<DS_WaterFX>();
             // Differs from the row above only in this flag.
             water->usesBackground.value = 1;
             layers.push_back(std::move(water));
             return Slide(std::make_shared<DS_2D_Light>(), std::move(layers));
         }},
        {"DS_MoveFX", [] { return Slide(std::make_shared<DS_2D_Light>(), One<DS_MoveFX>()); }},
        {"DS_WaterfallFX (4 waves)", [] {
             Layers layers = OverThePicture<DS_WaterfallFX>();
             // The front layer is the DS_WaterfallFX that OverThePicture just made, so the
             // downcast matches its type.
             auto& fall = static_cast<DS_WaterfallFX&>(*layers.front());
             fall.waveCount.value = 4;
             fall.noiseAmplitude.SetValue(100);
             return Slide(std::make_shared<DS_2D_Light>(), std::move(layers));
         }},
        {"DS_ExpandFX", [] { return Slide(std::make_shared<DS_2D_Light>(), One<DS_ExpandFX>()); }},
        {"DS_RadialWaveFX", [] { return Slide(std::make_shared<DS_2D_Light>(), One<DS_RadialWaveFX>()); }},
        {"DS_RotationFX", [] { return Slide(std::make_shared<DS_2D_Light>(), One<DS_RotationFX>()); }},
        {"DS_BendFX", [] { return Slide(std::make_shared<DS_2D_Light>(), OverThePicture<DS_BendFX>()); }},
        {"DS_FireFX", [] { return Slide(std::make_shared<DS_2D_Light>(), OverThePicture<DS_FireFX>()); }},
        {"DS_FlameLight", [] { return Slide(std::make_shared<DS_FlameLight>(), {}); }},
        {"DS_FlameLight (no shimmer)", [] {
             auto flame = std::make_shared<DS_FlameLight>();
             // Same as the row above with shimmer turned off, so the difference between the two
             // rows is the shimmer's share.
             flame->shimmerOn.value = 0;
             return Slide(flame, {});
         }},
        {"FakeUndervater", [] { return Slide(std::make_shared<FakeUndervater>(), {}); }},
        {"FakeLake2D", [] { return Slide(std::make_shared<FakeLake2D>(), {}); }},
    };
    for (const Row& row : rows) {
        // Each effect is compared with both baselines: the bare picture slide and the slide plus
        // one extra quad.
        const double ms = cost(row.document());
        std::printf("  %-22s %.2f ms/frame, ratio %.2f to the picture slide, %.2f to the extra quad\n",
                    row.name, ms, ms / plain, ms / pass);
    }
    return 0;
}
