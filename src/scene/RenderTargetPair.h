#pragma once
// Two off-screen targets used in turn: one is drawn into while the other holds what was
// drawn before (the light's scene copy, glow targets, the resource manager's targets). The
// textures are default-pool render targets: the owner releases the pair when the device is
// lost and creates it again at its size after the reset.

#include <array>
#include <memory>

#include "platform/render/Device.h"

namespace lumetra {

class RenderTargetPair {
public:
    // Creates both textures (A8R8G8B8, one level); the size kept is what the device made.
    bool CreateAtSize(Device& device, UINT width, UINT height);
    // Draws into the current texture from now on (the device's target and depth are saved).
    void Begin(Device& device);
    // Puts the saved target and depth back.
    void End(Device& device);
    // Flips to the other texture, clears it to opaque black and draws into it; returns the
    // texture that holds what was drawn before.
    std::shared_ptr<Texture> Swap(Device& device);
    void Release();

    const std::shared_ptr<Texture>& Current() const { return current_; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    bool Exists() const { return current_ != nullptr; }

private:
    std::shared_ptr<Texture> current_;
    std::array<std::shared_ptr<Texture>, 2> textures_;
    std::shared_ptr<Surface> savedTarget_, savedDepth_;
    UINT width_ = 0, height_ = 0;
    int index_ = 0;
};

}  // namespace lumetra
