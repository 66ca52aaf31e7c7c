// Headless frame cost of the 3D object layers: 50 butterflies, the clock and 200 leaves, each
// on its own slide over the meadow picture, against the same slide without them, in one run
// on the same device (median milliseconds a frame, each frame ending with glFinish); and the
// time to read each library mesh (median of 50 reads).
//
//   object_slide_cost [WIDTHxHEIGHT] [FRAMES]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/Random.h"
#include "lights/Light2D.h"
#include "objects3d/ButterflyConstructor.h"
#include "objects3d/ClockConstructor.h"
#include "objects3d/MeshArrayConstructor.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/render/XMesh.h"
#include "player/ScenePlayer.h"
#include "support/SlideCost.h"
#include "scene/LibraryNames.h"
#include "show/Document.h"

namespace {

using namespace lumetra;
using bench::MedianMs;
using Clock = std::chrono::steady_clock;

void AddSlide(SceneDocument& doc, std::unique_ptr<DS_ABObj_Constructor> layer) {
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->light = std::make_shared<DS_2D_Light>();
    slide->light->picture.path = kResourceLibraryName;
    slide->light->picture.ident = 123;  // the meadow
    slide->hold.value = 10;
    if (layer) slide->layers.push_back(std::move(layer));
    doc.root->slides.push_back(slide);
}

std::vector<uint8_t> Document() {
    SceneDocument doc;
    AddSlide(doc, nullptr);
    auto butterflies = std::make_unique<DS_ButterflyConstructor>();
    butterflies->count.value = 50;
    butterflies->picture.path = kResourceLibraryName, butterflies->picture.ident = 135;
    AddSlide(doc, std::move(butterflies));
    auto clock = std::make_unique<DS_ClockConstructor>();
    clock->rectangle.extra1.value = 640, clock->rectangle.extra2.value = 400;
    AddSlide(doc, std::move(clock));
    auto leaves = std::make_unique<DS_3D_in_2D_array_Constructor>();
    leaves->count.value = 200;
    leaves->meshFile = "common_res.dll\\136", leaves->textureFile = "common_res.dll\\137";
    leaves->stream.size.value = 48, leaves->stream.drift.value = 40;
    leaves->SetDirection(280);
    AddSlide(doc, std::move(leaves));
    return WriteDocument(doc);
}

void MeshLoadTimes(const ResourceLibrary& library) {
    for (int number : {68, 69, 70, 136}) {
        const auto bytes = library.Resource(ResourceLibrary::Type::Dds, number);
        if (!bytes) continue;
        std::vector<double> us;
        size_t vertices = 0;
        for (int i = 0; i < 50; ++i) {
            const auto begin = Clock::now();
            const auto mesh = LoadXMesh(*bytes, nullptr);
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
            vertices = mesh ? mesh->vertices.size() : 0;
        }
        std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
        std::printf("mesh %d (%zu bytes, %zu vertices): read in %.0f us\n", number, bytes->size(),
                    vertices, us[us.size() / 2]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    unsigned width = 1920, height = 1080, frames = 60;
    if (argc > 1) std::sscanf(argv[1], "%ux%u", &width, &height);
    if (argc > 2) frames = std::min(static_cast<unsigned>(std::atoi(argv[2])), 240u);
    const ResourceLibrary library(DefaultLibraryDirectory());
    MeshLoadTimes(library);
    auto device = CreateHeadlessDevice(width, height);
    if (!device) return 1;
    ds_srand(1);
    ScenePlayer player(*device, ResourceLibrary(DefaultLibraryDirectory()));
    player.Load(Document());
    player.SetPicturePosition(2);
    // Slides of 1 + 10 + 1 s: each run starts 2 s into a slide's hold and stays inside it;
    // the frames before it play through the change of slide.
    const char* names[] = {"meadow alone", "50 butterflies", "the clock", "200 leaves"};
    double cost[4];
    for (int k = 0; k < 4; ++k) {
        const float start = 12.0f * static_cast<float>(k) + 2.0f;
        if (k > 0) MedianMs(player, *device, start - 3.0f, 60);
        cost[k] = MedianMs(player, *device, start, frames);
    }
    for (int k = 1; k < 4; ++k) {
        std::printf("%ux%u, %u frames: %s %.2f ms/frame, %s %.2f ms/frame, ratio %.2f\n", width,
                    height, frames, names[k], cost[k], names[0], cost[0], cost[k] / cost[0]);
    }
    return 0;
}
