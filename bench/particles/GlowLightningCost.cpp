// Headless frame cost of a lightning layer and of a glowing discharge over the storm picture
// of scenes/examples/lightning-glow-text.json, against the same slide without them, in one
// run on one device (median milliseconds a frame, each frame ending with glFinish); then the
// time to make a bolt's shape at the example's settings and at the ceilings.
//
//   glow_lightning_cost [WIDTHxHEIGHT] [FRAMES]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "DocTool.h"
#include "base/Random.h"
#include "particles/LightningGN.h"
#include "platform/headless/HeadlessDevice.h"
#include "player/DocumentSource.h"
#include "player/ScenePlayer.h"
#include "support/SlideCost.h"

namespace {

using namespace lumetra;
using bench::MedianMs;
using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    unsigned width = 1920, height = 1080, frames = 60;
    if (argc > 1) std::sscanf(argv[1], "%ux%u", &width, &height);
    if (argc > 2) frames = static_cast<unsigned>(std::atoi(argv[2]));
    const std::filesystem::path examples = std::filesystem::path(LUMETRA_SOURCE_DIR) / "scenes/examples";
    std::ifstream in(examples / "lightning-glow-text.json");
    const Json example = Json::parse(in);
    const Json& slides = example["root"]["slides"];
    // One slide of the storm picture: without layers, with the first bolt, with the first
    // discharge (moved onto the storm picture).
    const auto document = [&](const Json* layer) {
        Json form = example;
        Json slide = slides[0];
        slide["layers"] = Json::array();
        if (layer) slide["layers"].push_back(*layer);
        form["root"]["slides"] = Json::array({slide});
        return CompileJson(form, examples);
    };
    const Json bolt = slides[0]["layers"][0];
    const Json discharge = slides[1]["layers"][0];
    auto device = CreateHeadlessDevice(width, height);
    if (!device) return 1;
    const auto run = [&](const std::vector<uint8_t>& bytes) {
        ds_srand(1);
        ScenePlayer player(*device, ResourceLibrary(DefaultLibraryDirectory()));
        player.Load(bytes);
        player.SetPicturePosition(2);
        MedianMs(player, *device, 1.0f, 10);
        return MedianMs(player, *device, 1.5f, frames);
    };
    const double plain = run(document(nullptr));
    const double lightning = run(document(&bolt));
    const double glow = run(document(&discharge));
    std::printf("%ux%u, %u frames: storm slide %.2f ms/frame; with lightning %.2f (ratio %.2f); "
                "with a glowing discharge %.2f (ratio %.2f)\n",
                width, height, frames, plain, lightning, lightning / plain, glow, glow / plain);

    // Shapes: the example's first bolt, and the same at the ceilings.
    const auto shapeUs = [](unsigned levels, unsigned forks, int repeats) {
        DS_LightningGN l;
        l.start.value = {420, 0, 0};
        l.end.value = {700, 620, 0};
        l.levels.value = levels;
        l.jitter.SetValue(45), l.branchLength.SetValue(45), l.branchAngle.SetValue(28), l.taper.SetValue(60);
        l.forks1.value = forks, l.forks2.value = forks, l.forks3.value = forks == 4 ? 3 : forks;
        l.varyShape.value = 1;
        const auto begin = Clock::now();
        for (int i = 0; i < repeats; ++i) l.MakeShape();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / repeats;
        std::printf("bolt of %u levels, %u forks each generation: %zu nodes, %.1f us a shape\n", levels, forks,
                    l.nodeCount, us);
    };
    shapeUs(7, 4, 200);
    shapeUs(4000000000u, 4000000000u, 5);
    return 0;
}
