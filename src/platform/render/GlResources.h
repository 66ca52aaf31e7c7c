#pragma once
// OpenGL objects behind the device's resources. Each holds a token of the device's context:
// when the device is gone, the objects are not deleted through a context that no longer
// exists.

#include <memory>

#include "platform/render/GlApi.h"

#include "platform/render/Resources.h"

namespace lumetra {

// True while the GL context the objects were made in is alive.
using GlContextToken = std::shared_ptr<const bool>;

class GlTexture : public Texture {
public:
    GlTexture(const D3DSURFACE_DESC& desc, GlContextToken context, std::vector<uint8_t> pixels = {});
    ~GlTexture() override;

    GLuint Name() const { return texture_; }
    // Render targets: the framebuffer drawing into this texture (0 otherwise), and the depth
    // renderbuffer currently attached to it.
    GLuint Framebuffer() const { return framebuffer_; }
    GLuint attachedDepth = 0;

protected:
    void Upload(const RECT& dirty) override;

private:
    GlContextToken context_;
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
};

class GlDepthSurface : public Surface {
public:
    GlDepthSurface(UINT width, UINT height, GlContextToken context);
    ~GlDepthSurface() override;
    GLuint Renderbuffer() const { return renderbuffer_; }

private:
    GlContextToken context_;
    GLuint renderbuffer_ = 0;
};

class GlVertexBuffer : public VertexBuffer {
public:
    GlVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, GlContextToken context);
    ~GlVertexBuffer() override;
    GLuint Name() const { return buffer_; }

protected:
    void Upload(UINT offset, UINT size) override;

private:
    GlContextToken context_;
    GLuint buffer_ = 0;
};

class GlIndexBuffer : public IndexBuffer {
public:
    GlIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, GlContextToken context);
    ~GlIndexBuffer() override;
    GLuint Name() const { return buffer_; }

protected:
    void Upload(UINT offset, UINT size) override;

private:
    GlContextToken context_;
    GLuint buffer_ = 0;
};

}  // namespace lumetra
