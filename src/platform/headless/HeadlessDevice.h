#pragma once
// Offscreen rendering: a GL device on the system's offscreen context (EGL surfaceless on
// Linux, where Mesa's llvmpipe needs no display or GPU; a hidden window's WGL context on
// Windows), whose back buffer is read back and written as PNG. The same device code
// draws into a window; Present shows nothing.

#include <memory>
#include <string>

#include "platform/render/Device.h"

namespace lumetra {

// Null, with one line on stderr, when no context can be made or the size is out of range.
std::unique_ptr<Device> CreateHeadlessDevice(UINT width, UINT height);

// Reads the current render target back and writes it as a PNG file, row 0 at the top.
bool SaveRenderTarget(Device& device, const std::string& path);

}  // namespace lumetra
