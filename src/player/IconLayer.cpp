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
        quad_.SetRect(0, 0, static_cast<float>(width), static_cast<float>(height), 0xFFFFFFFF);
        pending_ = true;
    }
    if (pending_) {
        texture_->Replace(picture_.bgra);
        pending_ = false;
        ++uploads_;
    }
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
