/*
 * Makes a GL device drawing into an offscreen context instead of a window, and saves that device's
 * first render target as a PNG; both failures are reported through ReportRenderError.
 */
#include "platform/headless/HeadlessDevice.h"

#include "platform/render/Diagnostics.h"
#include "platform/render/GlContext.h"

namespace lumetra {

// Sizes from 1 to kMaxTextureSize each way are accepted; zero or larger gets a reported error and
// null.
std::unique_ptr<Device> CreateHeadlessDevice(UINT width, UINT height) {
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) {
        ReportRenderError("headless device", "size " + std::to_string(width) + "x" +
                                                 std::to_string(height) + " out of range");
        return nullptr;
    }
    return CreateGlDevice(CreateOffscreenGlContext(), width, height);
}

bool SaveRenderTarget(Device& device, const std::string& path) {
    auto target = device.GetRenderTarget(0);
    // A missing render target and an unreadable one give the same error.
    auto image = target ? device.ReadSurface(*target) : std::nullopt;
    if (!image) {
        ReportRenderError("SaveRenderTarget " + path, "the render target cannot be read");
        return false;
    }
    return WritePng(path, *image);
}

}  // namespace lumetra
