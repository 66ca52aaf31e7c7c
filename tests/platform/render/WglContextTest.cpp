// The WGL context under the same GL device: offscreen (a hidden window of its own) and on a
// window its caller owns, with two contexts in use at once.

#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "platform/render/D3D9Types.h"
#include "platform/render/Image.h"
#include "platform/render/WglContext.h"

namespace lumetra {
namespace {

// The colour of the top-left pixel after clearing the device's back buffer to `colour`.
uint32_t ClearAndRead(Device& device, D3DCOLOR colour) {
    EXPECT_EQ(device.BeginScene(), D3D_OK);
    device.Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1, 0);
    EXPECT_EQ(device.EndScene(), D3D_OK);
    auto image = device.ReadSurface(*device.GetRenderTarget(0));
    if (!image || image->pixels.size() < 4) return 0;
    uint32_t pixel = 0;
    std::memcpy(&pixel, image->pixels.data(), 4);
    return pixel;
}

TEST(WglContext, OffscreenContextHasNoWindowAndDrawsIntoItsDevice) {
    auto context = WglContext::CreateOffscreen();
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->HasWindow());
    EXPECT_FALSE(context->SwapBuffers());
    UINT width = 1, height = 1;
    context->WindowSize(&width, &height);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    EXPECT_FALSE(context->RendererName().empty());
    EXPECT_EQ(context->PresentPath().rfind("offscreen (", 0), 0u) << context->PresentPath();

    // Two devices at once, each on its own context: every call makes its own current.
    auto first = CreateGlDevice(std::move(context), 8, 8);
    auto second = CreateGlDevice(CreateOffscreenGlContext(), 4, 4);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ClearAndRead(*first, 0xFF102030), 0xFF102030u);
    EXPECT_EQ(ClearAndRead(*second, 0xFF405060), 0xFF405060u);
    EXPECT_EQ(ClearAndRead(*first, 0xFF708090), 0xFF708090u);
}

TEST(WglContext, WindowContextSwapsAndReportsTheClientSize) {
    EXPECT_EQ(WglContext::CreateForWindow(nullptr), nullptr);

    HWND window = CreateWindowExW(0, L"STATIC", L"wgl test", WS_POPUP, 0, 0, 40, 30, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    {
        auto context = WglContext::CreateForWindow(window);
        ASSERT_NE(context, nullptr);
        EXPECT_TRUE(context->HasWindow());
        UINT width = 0, height = 0;
        context->WindowSize(&width, &height);
        EXPECT_EQ(width, 40u);
        EXPECT_EQ(height, 30u);
        EXPECT_TRUE(context->SwapBuffers());
        auto device = CreateGlDevice(std::move(context), 40, 30);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(ClearAndRead(*device, 0xFFFF8000), 0xFFFF8000u);
        EXPECT_EQ(device->Present(), D3D_OK);
    }
    // The window's pixel format stays set: a second context on it takes it as it is.
    EXPECT_NE(WglContext::CreateForWindow(window), nullptr);
    DestroyWindow(window);
}

}  // namespace
}  // namespace lumetra
