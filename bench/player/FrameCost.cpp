// Headless frame cost of the built-in demo, against a bare clear-and-finish loop on the same
// device in the same run: median milliseconds a frame over 300 frames (each frame ends with
// glFinish, so the figure is whole frames on the software renderer).
//
//   player_frame_cost [WIDTHxHEIGHT] [FRAMES] [DOCUMENT]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/headless/HeadlessDevice.h"
#include "player/DocumentSource.h"
#include "player/ScenePlayer.h"

namespace {

using namespace lumetra;
using Clock = std::chrono::steady_clock;

double MedianMs(unsigned frames, const std::function<void(unsigned)>& frame) {
    std::vector<double> ms;
    for (unsigned i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        frame(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    unsigned width = 1920, height = 1080, frames = 300;
    if (argc > 1) std::sscanf(argv[1], "%ux%u", &width, &height);
    if (argc > 2) frames = static_cast<unsigned>(std::atoi(argv[2]));
    std::vector<uint8_t> document;
    if (argc > 3) {
        std::ifstream in(argv[3], std::ios::binary);
        document.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        const auto demo = BuiltinDemo();
        document.assign(demo.begin(), demo.end());
    }
    auto device = CreateHeadlessDevice(width, height);
    if (!device) return 1;

    const double bare = MedianMs(frames, [&](unsigned) {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->EndScene();
        device->Finish();
    });
    ScenePlayer player(*device, ResourceLibrary(DefaultLibraryDirectory()));
    player.Load(document);
    player.SetPicturePosition(2);
    const double scene = MedianMs(frames, [&](unsigned i) {
        player.FrameMove(i / 30.0f);
        player.Render();
        device->Finish();
    });
    std::printf("%ux%u, %u frames: scene %.2f ms/frame, bare clear %.2f ms/frame, ratio %.2f\n",
                width, height, frames, scene, bare, scene / bare);
    return 0;
}
