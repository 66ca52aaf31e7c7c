#pragma once
// A device that draws nothing: it keeps every state as the real devices do, records each call
// with its arguments, and holds textures and buffers in memory, so that scene logic can be
// tested without OpenGL. Effects are parsed as on the real device (no GLSL compile), and
// their calls reach the recording through the device calls they make.

#include <string>
#include <vector>

#include "platform/render/StateDevice.h"

namespace lumetra {

struct RecordedCall {
    std::string name;
    std::vector<double> args;  // resources appear as their Id(), null as 0
    std::string ToString() const;
};

class RecordingDevice : public StateDevice {
public:
    explicit RecordingDevice(UINT backBufferWidth = 640, UINT backBufferHeight = 480,
                             bool autoDepth = true);

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    // Recorded; nothing is shown.
    HRESULT Present() override;
    void Finish() override {}
    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(UINT backBufferWidth, UINT backBufferHeight) override;
    void BindEffectPass(const EffectPassProgram* program, std::span<const float> values) override;

    const std::vector<RecordedCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // Number of recorded calls with this name.
    size_t Count(std::string_view name) const;
    // Makes TestCooperativeLevel report a lost device (and then "not reset") until Reset
    // succeeds, so that the scene's lost/reset path runs in tests.
    void LoseDevice() { lost_ = true; }
    // Whether an effect pass is bound, and its parameter values as last bound.
    bool EffectPassBound() const { return effectPass_ != nullptr; }
    const std::vector<float>& EffectValues() const { return effectValues_; }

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
    void Trace(const char* call, std::initializer_list<double> args) override;

private:
    HRESULT CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount);

    std::vector<RecordedCall> calls_;
    bool inScene_ = false;
    bool lost_ = false;
    const EffectPassProgram* effectPass_ = nullptr;
    std::vector<float> effectValues_;
};

}  // namespace lumetra
