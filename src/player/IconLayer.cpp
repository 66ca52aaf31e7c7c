#include "player/IconLayer.h"

#include "show/SlideShow.h"

namespace lumetra {

void IconLayer::SetPicture(IconPicture picture) {
    picture_ = std::move(picture);
    pending_ = true;
}

void IconLayer::ReleaseDeviceObjects() {
    quad_.texture.reset();
    quad_.Release();
    texture_.reset();
    pending_ = !picture_.bgra.empty();
}

void IconLayer::Draw(Device& device, DS_SlideShow_Light& root, bool smooth) {
    if (picture_.width <= 0 || picture_.height <= 0) return;
    const auto width = static_cast<UINT>(picture_.width), height = static_cast<UINT>(picture_.height);
    if (width > kMaxTextureSize || height > kMaxTextureSize) return;
    if (texture_ && (texture_->Width() != width || texture_->Height() != height)) ReleaseDeviceObjects();
    if (!texture_) {
        texture_ = device.CreateTexture(width, height, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8,
                                        D3DPOOL_DEFAULT);
        if (!texture_) return;
        quad_.texture = texture_;
        pending_ = true;
    }
    if (pending_) {
        texture_->Replace(picture_.bgra);
        pending_ = false;
        ++uploads_;
        // Only the part holding icons is drawn over the scene: a screen-sized blend costs a
        // software renderer much of a frame, and the icons take a few columns of it.
        const IconPaintRect& u = picture_.used;
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        const float l = static_cast<float>(u.x), t = static_cast<float>(u.y);
        const float r = static_cast<float>(u.x + u.width), b = static_cast<float>(u.y + u.height);
        quad_.vertices = {{{l, b, 0, 1, 0xFFFFFFFF, l / w, b / h},
                           {l, t, 0, 1, 0xFFFFFFFF, l / w, t / h},
                           {r, b, 0, 1, 0xFFFFFFFF, r / w, b / h},
                           {r, t, 0, 1, 0xFFFFFFFF, r / w, t / h}}};
        quad_.Changed();
    }
    if (picture_.used.width <= 0 || picture_.used.height <= 0) return;  // nothing to show
    const DWORD filter = smooth ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    device.SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    device.SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    root.DrawIconQuad(quad_);
    // Not left bound: the device would keep the default-pool texture alive, and a reset
    // (a screen size change) is refused while it lives.
    device.SetTexture(0, nullptr);
    device.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
}

}  // namespace lumetra
