// The render layer draws into the host window: what it presents is what the screen shows.

#include "XvfbFixture.h"
#include "platform/render/GlContext.h"

namespace lumetra {
namespace {

using RenderOnWindowTest = test::XvfbTest;

TEST_F(RenderOnWindowTest, APresentedFrameShowsOnTheRootWindow) {
    auto host = MakeHost();
    ASSERT_TRUE(host);
    host->Show();
    HostRect rect = host->Rect();
    // Through the window's own interface, as the player makes its device.
    HostWindow& window = *host;
    auto device = CreateGlDevice(window.CreateGlContext(), static_cast<UINT>(rect.width),
                                 static_cast<UINT>(rect.height));
    ASSERT_TRUE(device) << "no GL context on the window";
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF20C040, 1, 0);
    device->EndScene();
    ASSERT_EQ(device->Present(), D3D_OK);
    device->Finish();

    // A screenshot of the root window, as a desktop screenshot tool takes it.
    XImage* image = XGetImage(other, DefaultRootWindow(other), rect.width / 2, rect.height / 2, 1,
                              1, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x20C040u);
}

}  // namespace
}  // namespace lumetra
