// Headless frame cost of the built-in demo's water-ring, code-rain and glass-ball slides
// against its plain picture slide, in the same run on the same device: median milliseconds a
// frame (each frame ends with glFinish, so the figure is whole frames on the software
// renderer).
//
//   light_slide_cost [WIDTHxHEIGHT] [FRAMES]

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

namespace {

using namespace lumetra;
using bench::MedianMs;

// Moves the show on without drawing, a frame at a time, so that it changes slides as it would.
void MoveTo(ScenePlayer& player, double from, double to) {
    for (double t = from; t < to; t += 1 / 30.0) player.FrameMove(t);
}

}  // namespace

int main(int argc, char** argv) {
    unsigned width = 1920, height = 1080, frames = 150;
    if (argc > 1) std::sscanf(argv[1], "%ux%u", &width, &height);
    if (argc > 2) frames = static_cast<unsigned>(std::atoi(argv[2]));
    frames = std::min(frames, 300u);  // each run stays inside its slide's 12 s hold
    auto device = CreateHeadlessDevice(width, height);
    if (!device) return 1;
    ds_srand(1);
    ScenePlayer player(*device, ResourceLibrary(DefaultLibraryDirectory()));
    player.Load(BuiltinDemo());
    player.SetPicturePosition(2);
    // Slides are fully shown from 0 to 12 s (picture), 32 to 44 s (water rings), 48 to 60 s
    // (code rain) and 64 to 76 s (glass ball).
    const double plain = MedianMs(player, *device, 1.0, frames);
    MoveTo(player, 1.0 + frames / 30.0, 32.5);
    const double water = MedianMs(player, *device, 32.5, frames);
    MoveTo(player, 32.5 + frames / 30.0, 48.5);
    const double rain = MedianMs(player, *device, 48.5, frames);
    MoveTo(player, 48.5 + frames / 30.0, 64.5);
    const double ball = MedianMs(player, *device, 64.5, frames);
    std::printf("%ux%u, %u frames: picture slide %.2f ms/frame, water rings %.2f (%.2fx), "
                "code rain %.2f (%.2fx), glass ball %.2f (%.2fx)\n",
                width, height, frames, plain, water, water / plain, rain, rain / plain, ball,
                ball / plain);
    return 0;
}
