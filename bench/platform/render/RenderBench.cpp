// Cost of drawing through the device against the same work in plain OpenGL, on the same
// software renderer: one full-screen textured quad at 1920×1080 (fixed-function and effect
// paths, and with colour writes limited to RGB, which keeps it from being drawn opaque), and
// 10,000 small quads each with a texture and a texture-factor change (the
// particle case). Each case is one benchmark whose iterations draw a device frame and then
// the plain-GL frame, each on its own context and ending with glFinish: the two are
// interleaved, so load on the machine falls on both alike, and the counters give each one's
// milliseconds and their ratio in the same run. Every case runs at least 3 s; the figures are
// wall-clock times, since llvmpipe renders on its own threads.

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "platform/headless/HeadlessDevice.h"
#include "platform/render/EglContext.h"
#include "platform/render/GlContext.h"
#include "platform/render/Effect.h"

namespace lumetra {
namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr int kParticles = 10000;
constexpr UINT kParticleTarget = 512;

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

std::vector<Vertex> Quad(float x0, float y0, float x1, float y1) {
    return {{x0, y0, 0, 1, 0xFFFFFFFF, 0, 0},
            {x1, y0, 0, 1, 0xFFFFFFFF, 1, 0},
            {x0, y1, 0, 1, 0xFFFFFFFF, 0, 1},
            {x1, y1, 0, 1, 0xFFFFFFFF, 1, 1}};
}

// 10,000 4×4 quads spread over the target.
std::vector<Vertex> Particles() {
    std::vector<Vertex> v;
    for (int i = 0; i < kParticles; ++i) {
        float x = float((i * 37) % (kParticleTarget - 4)),
              y = float((i * 91) % (kParticleTarget - 4));
        auto q = Quad(x, y, x + 4, y + 4);
        v.insert(v.end(), q.begin(), q.end());
    }
    return v;
}

std::vector<uint8_t> Pixels(UINT w, UINT h, uint8_t seed) {
    std::vector<uint8_t> p(size_t(w) * h * 4);
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 7 + seed);
    return p;
}

std::shared_ptr<Texture> MakeTexture(Device& device, UINT size, uint8_t seed) {
    auto t = device.CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    t->Replace(Pixels(size, size, seed));
    return t;
}

std::shared_ptr<VertexBuffer> MakeBuffer(Device& device, const std::vector<Vertex>& v) {
    auto vb = device.CreateVertexBuffer(UINT(v.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY, kFvf,
                                        D3DPOOL_MANAGED);
    void* p;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, v.data(), v.size() * sizeof(Vertex));
    vb->Unlock();
    return vb;
}

const char kEffect[] = R"(lumetra_effect 1
parameter texture Picture;
sampler PictureSampler : Picture { MinFilter = LINEAR; MagFilter = LINEAR; }
shader Copy [[ void main() { lm_Color = texture(PictureSampler, lm_TexCoord0) * lm_Diffuse; } ]]
technique T { pass P { PixelShader = Copy; } }
)";

// The same work with plain GL calls on a context of its own.
class PlainGl {
public:
    PlainGl(UINT width, UINT height) : context_(EglContext::CreateSurfaceless()) {
        if (!context_) return;
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glGenTextures(1, &target_);
        glBindTexture(GL_TEXTURE_2D, target_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        glViewport(0, 0, GLsizei(width), GLsizei(height));
        const char* vs = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texCoord;
uniform vec2 size;
out vec4 vColour;
out vec2 vTexCoord;
void main() {
    gl_Position = vec4(position.x / size.x * 2.0 - 1.0, position.y / size.y * 2.0 - 1.0, 0.0, 1.0);
    vColour = colour;
    vTexCoord = texCoord;
})";
        const char* fs = R"(#version 330 core
uniform sampler2D picture;
uniform vec4 factor;
in vec4 vColour;
in vec2 vTexCoord;
out vec4 colour;
void main() { vec4 t = texture(picture, vTexCoord); colour = vec4(t.rgb, t.a * factor.a); })";
        program_ = glCreateProgram();
        for (auto [stage, source] :
             {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            GLuint s = glCreateShader(stage);
            glShaderSource(s, 1, &source, nullptr);
            glCompileShader(s);
            glAttachShader(program_, s);
            glDeleteShader(s);
        }
        glLinkProgram(program_);
        glUseProgram(program_);
        glUniform2f(glGetUniformLocation(program_, "size"), float(width), float(height));
        factor_ = glGetUniformLocation(program_, "factor");
        glUniform4f(factor_, 1, 1, 1, 1);
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
    }
    ~PlainGl() { Release(); }
    // Deletes its objects on its own context and ends the context; the caller then makes the
    // device's context current again for the device's own clean-up.
    void Release() {
        if (!context_) return;
        context_->MakeCurrent();
        glDeleteTextures(GLsizei(textures_.size()), textures_.data());
        glDeleteBuffers(1, &buffer_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
        glDeleteTextures(1, &target_);
        glDeleteFramebuffers(1, &framebuffer_);
        context_.reset();
    }
    bool Ok() const { return context_ != nullptr; }
    void MakeCurrent() { context_->MakeCurrent(); }

    GLuint AddTexture(UINT size, uint8_t seed) {
        GLuint t;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        auto pixels = Pixels(size, size, seed);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(size), GLsizei(size), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        textures_.push_back(t);
        return t;
    }

    void SetVertices(const std::vector<Vertex>& v) {
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(16));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(20));
    }

    GLint factor_ = -1;

private:
    std::unique_ptr<EglContext> context_;
    GLuint framebuffer_ = 0, target_ = 0, program_ = 0, vao_ = 0, buffer_ = 0;
    std::vector<GLuint> textures_;
};

// A device on a context the benchmark can make current again between the plain-GL frames.
struct DeviceOnContext {
    EglContext* gl = nullptr;
    std::unique_ptr<Device> device;
};
DeviceOnContext MakeDevice(UINT width, UINT height) {
    DeviceOnContext out;
    auto context = EglContext::CreateSurfaceless();
    if (!context) return out;
    out.gl = context.get();
    out.device = CreateGlDevice(std::move(context), width, height);
    return out;
}

// Runs the two frames in turn until the benchmark has enough; the benchmark's own time is
// the device's, and the counters give both and their ratio.
void Interleave(benchmark::State& state, DeviceOnContext& d, PlainGl& plain,
                const std::function<void()>& deviceFrame, const std::function<void()>& plainFrame) {
    using Clock = std::chrono::steady_clock;
    double deviceMs = 0, plainMs = 0;
    for (auto _ : state) {
        d.gl->MakeCurrent();
        auto start = Clock::now();
        deviceFrame();
        d.device->Finish();
        const double one = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(one);
        deviceMs += one * 1000;
        plain.MakeCurrent();
        start = Clock::now();
        plainFrame();
        glFinish();
        plainMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    plain.Release();
    d.gl->MakeCurrent();
    const double n = double(state.iterations());
    state.counters["device_ms"] = deviceMs / n;
    state.counters["plain_ms"] = plainMs / n;
    state.counters["ratio"] = plainMs > 0 ? deviceMs / plainMs : 0;
}

// colourOnly: the colour-write mask RGB (7), as the scene draws; else all four channels, which
// lets llvmpipe draw the quad as opaque.
void FullScreenQuad(benchmark::State& state, bool effectPath, bool colourOnly = false) {
    auto d = MakeDevice(kWidth, kHeight);
    if (!d.device) {
        state.SkipWithError("no headless device");
        return;
    }
    Device& device = *d.device;
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_ZENABLE, FALSE);
    device.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    auto texture = MakeTexture(device, 1024, 1);
    auto vb = MakeBuffer(device, Quad(0, 0, float(kWidth), float(kHeight)));
    device.SetFVF(kFvf);
    device.SetStreamSource(0, vb, 0, sizeof(Vertex));
    device.SetTexture(0, texture);
    if (colourOnly) device.SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    std::shared_ptr<Effect> effect;
    if (effectPath) {
        effect =
            device.CreateEffect({reinterpret_cast<const uint8_t*>(kEffect), sizeof kEffect - 1});
        effect->SetTexture("Picture", texture);
    }
    PlainGl plain(kWidth, kHeight);
    if (!plain.Ok()) {
        state.SkipWithError("no EGL context");
        return;
    }
    glBindTexture(GL_TEXTURE_2D, plain.AddTexture(1024, 1));
    plain.SetVertices(Quad(0, 0, float(kWidth), float(kHeight)));
    if (colourOnly) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    Interleave(
        state, d, plain,
        [&] {
            device.BeginScene();
            if (effect) {
                UINT passes;
                effect->Begin(&passes, 0);
                effect->BeginPass(0);
                device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
                effect->EndPass();
                effect->End();
            } else {
                device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
            }
            device.EndScene();
        },
        [&] { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); });
}

void BM_FullScreenQuad_FixedFunction(benchmark::State& state) {
    FullScreenQuad(state, false);
}
void BM_FullScreenQuad_Effect(benchmark::State& state) {
    FullScreenQuad(state, true);
}
void BM_FullScreenQuad_ColourOnly(benchmark::State& state) {
    FullScreenQuad(state, false, true);
}

void BM_Particles(benchmark::State& state) {
    auto d = MakeDevice(kParticleTarget, kParticleTarget);
    if (!d.device) {
        state.SkipWithError("no headless device");
        return;
    }
    Device& device = *d.device;
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_ZENABLE, FALSE);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    std::shared_ptr<Texture> textures[2] = {MakeTexture(device, 16, 1), MakeTexture(device, 16, 2)};
    auto vb = MakeBuffer(device, Particles());
    device.SetFVF(kFvf);
    device.SetStreamSource(0, vb, 0, sizeof(Vertex));
    PlainGl plain(kParticleTarget, kParticleTarget);
    if (!plain.Ok()) {
        state.SkipWithError("no EGL context");
        return;
    }
    GLuint plainTextures[2] = {plain.AddTexture(16, 1), plain.AddTexture(16, 2)};
    plain.SetVertices(Particles());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    Interleave(
        state, d, plain,
        [&] {
            device.BeginScene();
            for (int i = 0; i < kParticles; ++i) {
                device.SetTexture(0, textures[i & 1]);
                device.SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(i & 0xFF, 255, 255, 255));
                device.DrawPrimitive(D3DPT_TRIANGLESTRIP, UINT(i) * 4, 2);
            }
            device.EndScene();
        },
        [&] {
            for (int i = 0; i < kParticles; ++i) {
                glBindTexture(GL_TEXTURE_2D, plainTextures[i & 1]);
                glUniform4f(plain.factor_, 1, 1, 1, float(i & 0xFF) / 255.0f);
                glDrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
            }
        });
}

// Long enough to be stable: at least 3 s a case, the device's time as the benchmark's own.
BENCHMARK(BM_FullScreenQuad_FixedFunction)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_FullScreenQuad_Effect)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_FullScreenQuad_ColourOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_Particles)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

}  // namespace
}  // namespace lumetra
