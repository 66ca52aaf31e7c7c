#pragma once
// The OpenGL 3.3 core device. Fixed-function state is emulated by the programs of
// FixedFunctionShaders, effect passes by their own GLSL; every target, the back buffer
// included, is a framebuffer object with row 0 at the top, so read-backs and render-target
// textures are the right way up with no flipping, and Present flips once into the window.
//
// The device owns its GL context and must be used on one thread, with no other context
// made current in between. Code that needs no GL header makes it with CreateGlDevice
// (GlContext.h).

#include <array>
#include <memory>
#include <unordered_map>

#include "platform/render/GlApi.h"

#include "platform/render/GlContext.h"
#include "platform/render/FixedFunctionShaders.h"
#include "platform/render/StateDevice.h"

namespace lumetra {

class GlEffectPass;
class GlTexture;

class GlDevice : public StateDevice {
public:
    // Null, with one line on stderr, when the context is null or the size out of range.
    static std::unique_ptr<GlDevice> Create(std::unique_ptr<GlContext> context,
                                            UINT backBufferWidth, UINT backBufferHeight);
    ~GlDevice() override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    void BindEffectPass(const EffectPassProgram* program, std::span<const float> values) override;

    // Also tells the context the window's new frame size.
    HRESULT Reset(UINT backBufferWidth, UINT backBufferHeight) override;
    // Copies the back buffer to the window and shows it; nothing to do when headless.
    HRESULT Present() override;
    void Finish() override;
    void MakeCurrent() override { context_->MakeCurrent(); }
    // Number of fixed-function pixel programs built so far.
    size_t FixedFunctionProgramCount() const { return programs_.size(); }

protected:
    std::shared_ptr<Texture> NewTexture(const D3DSURFACE_DESC& desc,
                                        std::vector<uint8_t> pixels = {}) override;
    std::shared_ptr<Surface> NewDepthSurface(UINT width, UINT height) override;
    std::shared_ptr<VertexBuffer> NewVertexBuffer(UINT length, DWORD usage, DWORD fvf,
                                                  D3DPOOL pool) override;
    std::shared_ptr<IndexBuffer> NewIndexBuffer(UINT length, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool) override;
    std::unique_ptr<EffectPassProgram> CompilePass(const EffectDescription& effect,
                                                   const EffectPassDecl& pass,
                                                   std::string* error) override;
    std::optional<Image> ReadRenderTarget(Texture& target) override;
    void WriteRenderTarget(Texture& target, const Image& image) override;

private:
    // The GL state last applied, so that unchanged Direct3D state costs no GL call.
    struct Applied {
        bool blend = false;
        GLenum srcBlend = GL_ONE, destBlend = GL_ZERO, blendOp = GL_FUNC_ADD;
        std::array<GLboolean, 4> colorMask{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        bool depthTest = false;
        GLenum depthFunc = GL_LESS;
        GLboolean depthMask = GL_TRUE;
        DWORD cull = D3DCULL_NONE;
        std::array<GLuint, kSamplerCount> textures{};
        std::array<std::array<DWORD, 5>, kSamplerCount> samplers{};
        GLuint program = 0;
        GLuint framebuffer = 0;
    };

    GlDevice() = default;
    bool Initialize(std::unique_ptr<GlContext> context, UINT width, UINT height);

    // Brings GL up to the device state; fails for a draw that would read outside its buffers.
    HRESULT PrepareDraw(D3DPRIMITIVETYPE type);
    void ApplyTarget();
    void ApplyRenderStates();
    void ApplyTextures(uint32_t dirty);
    void ApplyStream();
    GLuint FixedFunctionProgram(const PixelKey& key);
    void UseProgram(GLuint program);

    GLuint CompileShader(GLenum stage, const std::string& source, std::string* error);
    GLuint LinkProgram(GLuint vertex, GLuint pixel, std::string* error);
    void BindBlock(GLuint program);

    std::unique_ptr<GlContext> context_;
    std::shared_ptr<bool> alive_;
    GLuint vao_ = 0, ubo_ = 0, blackTexture_ = 0, fixedVertexShader_ = 0;
    std::array<GLuint, kSamplerCount> samplers_{};
    std::unordered_map<PixelKey, GLuint, PixelKeyHash> programs_;
    GLuint fixedProgram_ = 0;
    bool pointList_ = false;
    bool programDirty_ = true;
    const GlEffectPass* effectPass_ = nullptr;
    bool inScene_ = false;
    Applied applied_;
    FixedFunctionBlock block_{};
    UINT vertexSize_ = 0;  // bytes each vertex of the current format reads
};

}  // namespace lumetra
