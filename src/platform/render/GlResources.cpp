/*
 * Creates and refreshes the OpenGL objects behind the device's textures, depth surfaces, vertex
 * buffers and index buffers. Each constructor makes its object in the current context, and each
 * destructor or Upload first checks the context token, doing nothing once the device's context is
 * gone. Texture code saves and restores the 2D texture binding, and render targets also restore
 * the draw framebuffer binding, so the bindings the device has applied stay true. Pixel and buffer
 * data come from each resource's CPU-side copy.
 */
#include "platform/render/GlResources.h"

#include "platform/render/Image.h"

namespace lumetra {

namespace {

// The sized internal format, the client format and type that uploads use, and a swizzle that
// remaps the sampled channels.
struct GlFormat {
    GLint internal;
    GLenum format, type;
    GLint swizzle[4];
};

// Direct3D formats in their memory layout; the swizzles give what Direct3D samples.
GlFormat GlFormatOf(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_X8R8G8B8:
            // BGRA with unsigned bytes reads the B, G, R, X bytes as they lie in memory; alpha is
            // swizzled to one, so the unused fourth byte is never sampled.
            return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        case D3DFMT_A8:
            // The single byte is stored as red, and the swizzle samples it as (0, 0, 0, a).
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
        case D3DFMT_L8:
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}};
        case D3DFMT_V8U8:
            return {GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}};
        case D3DFMT_V16U16:
            return {GL_RG16_SNORM, GL_RG, GL_SHORT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}};
        // Any other format is read as four bytes B, G, R, A.
        default:
            return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
    }
}

}  // namespace

GlTexture::GlTexture(const D3DSURFACE_DESC& desc, GlContextToken context,
                     std::vector<uint8_t> pixels)
    : Texture(desc, std::move(pixels)), context_(std::move(context)) {
    GlFormat f = GlFormatOf(desc.Format);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows of one- or two-byte formats need not be four-byte aligned: an L8 texture three texels
    // wide has three-byte rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, f.internal, GLsizei(desc.Width), GLsizei(desc.Height), 0,
                 f.format, f.type, IsRenderTarget() ? nullptr : Pixels().data());
    // Limits the texture to level 0, since no mipmaps are ever built.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    // Only the colour attachment is set here; a depth renderbuffer is attached later and recorded
    // in attachedDepth.
    if (IsRenderTarget()) {
        GLint previousFb = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFb);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_,
                               0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousFb));
    }
}

GlTexture::~GlTexture() {
    // Once the device's context is gone its GL names are left alone rather than deleted through
    // it.
    if (!*context_) return;
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
}

void GlTexture::Upload(const RECT& dirty) {
    if (!*context_) return;
    GlFormat f = GlFormatOf(Format());
    UINT bpp = BytesPerPixel(Format());
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Each source row then steps by a whole texture row. For a dirty rect left 2, top 1, right 5,
    // bottom 3 with 4-byte pixels and a pitch of 32, first is 40 bytes in and 3 × 2 texels go up.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(Width()));
    const uint8_t* first = Pixels().data() + size_t(dirty.top) * Pitch() + size_t(dirty.left) * bpp;
    glTexSubImage2D(GL_TEXTURE_2D, 0, dirty.left, dirty.top, dirty.right - dirty.left,
                    dirty.bottom - dirty.top, f.format, f.type, first);
    // Reset so that later uploads elsewhere read tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

GlDepthSurface::GlDepthSurface(UINT width, UINT height, GlContextToken context)
    : Surface(Kind::DepthStencil,
              {D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, width, height}, nullptr),
      context_(std::move(context)) {
    // A combined depth and stencil renderbuffer, which is attached to framebuffers and never
    // sampled.
    glGenRenderbuffers(1, &renderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

GlDepthSurface::~GlDepthSurface() {
    if (*context_) glDeleteRenderbuffers(1, &renderbuffer_);
}

namespace {

GLuint MakeBuffer(GLenum target, UINT length, DWORD usage) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    // D3DUSAGE_DYNAMIC buffers are hinted as often rewritten; all others as written once.
    glBufferData(target, length, nullptr,
                 (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    return name;
}

}  // namespace

// Buffers are bound to GL_COPY_WRITE_BUFFER for uploads so that the vertex-array state the
// device keeps is never disturbed.
GlVertexBuffer::GlVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               GlContextToken context)
    : VertexBuffer(length, usage, fvf, pool), context_(std::move(context)) {
    buffer_ = MakeBuffer(GL_COPY_WRITE_BUFFER, length, usage);
}

GlVertexBuffer::~GlVertexBuffer() {
    if (*context_) glDeleteBuffers(1, &buffer_);
}

void GlVertexBuffer::Upload(UINT offset, UINT size) {
    if (!*context_) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    // Only the changed range of the CPU copy is sent, at the same offset.
    glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, Data() + offset);
}

GlIndexBuffer::GlIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                             GlContextToken context)
    : IndexBuffer(length, usage, format, pool), context_(std::move(context)) {
    buffer_ = MakeBuffer(GL_COPY_WRITE_BUFFER, length, usage);
}

GlIndexBuffer::~GlIndexBuffer() {
    if (*context_) glDeleteBuffers(1, &buffer_);
}

void GlIndexBuffer::Upload(UINT offset, UINT size) {
    if (!*context_) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, Data() + offset);
}

}  // namespace lumetra
