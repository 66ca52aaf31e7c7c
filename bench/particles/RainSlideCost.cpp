// Headless frame cost of the built-in demo's rain and meadow slides against its plain picture
// slide, in the same run on the same device: median milliseconds a frame (each frame ends
// with glFinish, so the figure is whole frames on the software renderer).
//
//   particle_slide_cost [WIDTHxHEIGHT] [FRAMES]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/Random.h"
#include "platform/headless/HeadlessDevice.h"
#include "player/DocumentSource.h"
#include "player/ScenePlayer.h"
#include "support/SlideCost.h"

using namespace lumetra;
using bench::MedianMs;

int main(int argc, char** argv) {
    unsigned width = 1920, height = 1080, frames = 150;
    if (argc > 1) std::sscanf(argv[1], "%ux%u", &width, &height);
    if (argc > 2) frames = static_cast<unsigned>(std::atoi(argv[2]));
    auto device = CreateHeadlessDevice(width, height);
    if (!device) return 1;
    ds_srand(1);
    ScenePlayer player(*device, ResourceLibrary(DefaultLibraryDirectory()));
    player.Load(BuiltinDemo());
    player.SetPicturePosition(2);
    // The first slide is fully shown from 0 to 12 s, the second from 16 to 28 s; each run
    // stays inside its slide's hold (150 frames are 5 s).
    frames = std::min(frames, 300u);
    const double plain = MedianMs(player, *device, 2.0f, frames);
    MedianMs(player, *device, 14.0f, 60);  // through the change
    const double rain = MedianMs(player, *device, 17.0f, frames);
    // The meadow (birds, rays, grass, flowers, pollen) is fully shown from 48 to 60 s.
    MedianMs(player, *device, 46.0f, 60);
    const double meadow = MedianMs(player, *device, 49.0f, frames);
    std::printf("%ux%u, %u frames: rain slide %.2f ms/frame, picture slide %.2f ms/frame, "
                "ratio %.2f\n",
                width, height, frames, rain, plain, rain / plain);
    std::printf("%ux%u, %u frames: meadow slide %.2f ms/frame, picture slide %.2f ms/frame, "
                "ratio %.2f\n",
                width, height, frames, meadow, plain, meadow / plain);
    return 0;
}
