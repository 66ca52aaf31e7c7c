/*
 * Keeps two render-target textures and switches the device between them. CreateAtSize must come
 * first. Begin saves the device's target and depth and draws into the current texture, Swap flips
 * between the two while drawing, and End puts the saved surfaces back.
 */
#include "scene/RenderTargetPair.h"

namespace lumetra {

// Releasing first, and again on any failure, leaves the pair either whole or empty, never half
// made.
bool RenderTargetPair::CreateAtSize(Device& device, UINT width, UINT height) {
    Release();
    for (auto& texture : textures_) {
        texture = device.CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                       D3DPOOL_DEFAULT);
        if (!texture) {
            Release();
            return false;
        }
    }
    // index_ outlives a re-creation, so the same slot is current after a device reset.
    current_ = textures_[index_];
    width_ = current_->Width();
    height_ = current_->Height();
    return true;
}

void RenderTargetPair::Begin(Device& device) {
    if (!current_) return;
    savedTarget_ = device.GetRenderTarget(0);
    savedDepth_ = device.GetDepthStencilSurface();
    device.SetRenderTarget(0, current_->GetSurfaceLevel(0));
    device.SetDepthStencilSurface(nullptr);
}

void RenderTargetPair::End(Device& device) {
    if (savedTarget_) device.SetRenderTarget(0, savedTarget_);
    device.SetDepthStencilSurface(savedDepth_);
    savedTarget_.reset();
    savedDepth_.reset();
}

// index_ goes 0, 1, 0, ...; the texture returned holds the frame drawn before the flip.
std::shared_ptr<Texture> RenderTargetPair::Swap(Device& device) {
    if (!current_) return nullptr;
    auto before = current_;
    index_ = (index_ + 1) % 2;
    current_ = textures_[index_];
    device.SetRenderTarget(0, current_->GetSurfaceLevel(0));
    device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    return before;
}

void RenderTargetPair::Release() {
    current_.reset();
    textures_ = {};
    savedTarget_.reset();
    savedDepth_.reset();
}

}  // namespace lumetra
