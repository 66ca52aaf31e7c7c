/*
 * Turns the Direct3D 9 style calls of a device into OpenGL 3.3 core calls. The device keeps two
 * copies of its state. state_ holds what the caller asked for, with dirty bits read by TakeDirty.
 * applied_ holds what was last sent to GL, so each Apply step issues only the calls whose value
 * changed. Each draw takes the dirty bits and applies, in order, the target, viewport, render
 * states, textures and stream. It then refreshes the fixed-function uniform block and picks a
 * program: an effect pass's linked program, or a cached fixed-function program keyed by pixel
 * state. Resources share the device's alive flag, so they stop calling GL once the device is gone.
 */
#include "platform/render/GlDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/render/Diagnostics.h"
#include "platform/render/GlResources.h"

namespace lumetra {

// Linked program and uniform table of one effect pass, built by CompilePass and read by
// BindEffectPass and PrepareDraw.
class GlEffectPass : public EffectPassProgram {
public:
    // The token is the device's alive flag (alive_), so the pass can tell whether the device still
    // owns a live context.
    explicit GlEffectPass(GlContextToken context) : context_(std::move(context)) {}
    ~GlEffectPass() override {
        // Deletes the program only while the device is alive. After the device's destructor clears
        // the flag, the program is left to the context.
        if (*context_ && program) glDeleteProgram(program);
    }
    struct Uniform {
        GLint location;
        EffectParameterType type;
        // Index into the float span given to BindEffectPass: the sum of FloatCount over every
        // earlier effect parameter.
        int offset;
    };
    GLuint program = 0;  // 0: the pass only sets states; the fixed-function stages draw
    std::vector<Uniform> uniforms;

private:
    GlContextToken context_;
};

namespace {

// Maps a D3DBLEND value to a GL blend factor. D3DBLEND_ONE and any value not listed map to GL_ONE.
GLenum GlBlend(DWORD b) {
    switch (b) {
        case D3DBLEND_ZERO:
            return GL_ZERO;
        case D3DBLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

// D3DBLENDOP_ADD and any unknown operation map to GL_FUNC_ADD.
GLenum GlBlendOp(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN:
            return GL_MIN;
        case D3DBLENDOP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

// Indexed by the D3DCMP value: 1 is NEVER through 8 is ALWAYS. Index 0 and anything above 8 give
// GL_ALWAYS, so a stray value never discards fragments.
GLenum GlCompare(DWORD f) {
    static const GLenum table[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f <= 8 ? table[f] : GL_ALWAYS;
}

// MIRRORONCE has no GL 3.3 core counterpart and is drawn as a plain mirrored repeat. WRAP and
// unknown modes repeat.
GLint GlAddress(DWORD a) {
    switch (a) {
        case D3DTADDRESS_MIRROR:
        case D3DTADDRESS_MIRRORONCE:
            return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_REPEAT;
    }
}

// Anything but point or none, including anisotropic, filters linearly. The result never names a
// mipmap mode, so sampling reads only level 0.
GLint GlFilter(DWORD f) {
    return f == D3DTEXF_POINT || f == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR;
}

// Callers reject types outside POINTLIST..TRIANGLEFAN first, so the default case is reached only
// for a fan.
GLenum GlPrimitive(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_POINTLIST:
            return GL_POINTS;
        case D3DPT_LINELIST:
            return GL_LINES;
        case D3DPT_LINESTRIP:
            return GL_LINE_STRIP;
        case D3DPT_TRIANGLELIST:
            return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        default:
            return GL_TRIANGLE_FAN;
    }
}

// Vertices used by primitiveCount primitives; 0 for an unknown type.
uint64_t VertexCount(D3DPRIMITIVETYPE type, UINT n) {
    // Examples: 10 triangles in a list use 30 vertices; in a strip or fan they use 12. The 64-bit
    // result keeps 3 × UINT_MAX from wrapping.
    switch (type) {
        case D3DPT_POINTLIST:
            return n;
        case D3DPT_LINELIST:
            return 2ull * n;
        case D3DPT_LINESTRIP:
            return n + 1ull;
        case D3DPT_TRIANGLELIST:
            return 3ull * n;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return n + 2ull;
        default:
            return 0;
    }
}

// Bytes of one vertex of the format, as the vertex stage reads it.
UINT VertexSize(DWORD fvf) {
    // Example: XYZ | DIFFUSE | TEX1 is 12 + 4 + 8 = 24 bytes; the same with XYZRHW is 28. Fields
    // are summed in the order ApplyStream walks them, and each texture set is two floats.
    UINT size = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW ? 16 : 12;
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    size += 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    return size;
}

// The info log of a shader or a program, without its trailing zeros and newlines.
template <class GetIv, class GetLog>
std::string InfoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so data() points at a writable buffer even when the driver reports an
    // empty log.
    std::string log(size_t(std::max(length, 1)), '\0');
    getLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

std::string ShaderLog(GLuint shader) { return InfoLog(shader, glGetShaderiv, glGetShaderInfoLog); }
std::string ProgramLog(GLuint program) { return InfoLog(program, glGetProgramiv, glGetProgramInfoLog); }

}  // namespace

// Only forwards to GlDevice::Create, so callers need neither GlDevice.h nor a GL header.
std::unique_ptr<Device> CreateGlDevice(std::unique_ptr<GlContext> context, UINT backBufferWidth,
                                       UINT backBufferHeight) {
    return GlDevice::Create(std::move(context), backBufferWidth, backBufferHeight);
}

std::unique_ptr<GlDevice> GlDevice::Create(std::unique_ptr<GlContext> context, UINT width,
                                           UINT height) {
    if (!context) {
        ReportRenderError("GlDevice", "no OpenGL context");
        return nullptr;
    }
    // Initialize reports its own failures: MakeCurrent writes its line, and the shader and
    // back-buffer steps report through their own paths.
    std::unique_ptr<GlDevice> device(new GlDevice);
    if (!device->Initialize(std::move(context), width, height)) return nullptr;
    return device;
}

bool GlDevice::Initialize(std::unique_ptr<GlContext> context, UINT width, UINT height) {
    context_ = std::move(context);
    // Every GL call below needs this context current. On failure alive_ stays null, and the
    // destructor then skips all GL cleanup.
    if (!context_->MakeCurrent()) return false;
    alive_ = std::make_shared<bool>(true);
    // Core profile draws nothing without a bound vertex array, so one array stays bound for the
    // device's lifetime and ApplyStream reuses it.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    // A single uniform buffer holds the fixed-function block. It sits on binding point 0, where
    // BindBlock points each program's lm_FixedFunction block, and PrepareDraw rewrites it whole.
    glGenBuffers(1, &ubo_);
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FixedFunctionBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo_);
    // One sampler object per texture unit, bound once. ApplyTextures then changes only their
    // parameters, never the texture objects' own.
    glGenSamplers(GLsizei(kSamplerCount), samplers_.data());
    for (GLuint unit = 0; unit < kSamplerCount; ++unit) glBindSampler(unit, samplers_[unit]);
    // An unbound sampler reads opaque black, as Direct3D's does.
    const uint8_t black[4] = {0, 0, 0, 255};
    glGenTextures(1, &blackTexture_);
    glBindTexture(GL_TEXTURE_2D, blackTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    // With one level and MAX_LEVEL 0 the texture is complete under any min filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    for (GLuint unit = 0; unit < kSamplerCount; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, blackTexture_);
        // Records the binding so ApplyTextures skips rebinding black to units that already hold
        // it.
        applied_.textures[unit] = blackTexture_;
    }
    glActiveTexture(GL_TEXTURE0);
    // Lets the vertex stage write the point size.
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Clip y is negated, so the top of a point sprite is GL's lower edge.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    // Counter-clockwise winding is GL's front face. ApplyRenderStates maps Direct3D's cull modes
    // against this.
    glFrontFace(GL_CCW);
    std::string error;
    // The fixed vertex shader is compiled once. Each fixed-function and effect program without its
    // own vertex shader links against it.
    fixedVertexShader_ = CompileShader(GL_VERTEX_SHADER, FixedFunctionVertexShader(), &error);
    if (!fixedVertexShader_) {
        ReportRenderError("GlDevice", "fixed-function vertex stage: " + error);
        return false;
    }
    // The back buffer is made last, after the objects every draw depends on exist.
    if (!InitializeBackBuffer(width, height, true)) return false;
    // Force the first draw to set every sampler parameter.
    for (auto& s : applied_.samplers) s.fill(0xFFFFFFFF);
    return true;
}

GlDevice::~GlDevice() {
    // Null only when Initialize failed before the context was current, so there is nothing of ours
    // in GL.
    if (!alive_) return;
    // Resources the scene still holds must not touch GL after the context is gone.
    context_->MakeCurrent();
    // Releasing the scene's state while the flag is still true lets textures, buffers and surfaces
    // no one else holds delete their GL objects now.
    state_ = {};
    // Cached fixed-function programs. Entries for failed builds hold 0, which glDeleteProgram
    // ignores.
    for (auto& [key, program] : programs_) glDeleteProgram(program);
    if (fixedVertexShader_) glDeleteShader(fixedVertexShader_);
    glDeleteSamplers(GLsizei(kSamplerCount), samplers_.data());
    glDeleteTextures(1, &blackTexture_);
    glDeleteBuffers(1, &ubo_);
    glDeleteVertexArrays(1, &vao_);
    *alive_ = false;
}

std::shared_ptr<Texture> GlDevice::NewTexture(const D3DSURFACE_DESC& desc,
                                              std::vector<uint8_t> pixels) {
    // Each resource shares alive_, so it can check whether the device and its context are still
    // there before touching GL.
    return std::make_shared<GlTexture>(desc, alive_, std::move(pixels));
}

std::shared_ptr<Surface> GlDevice::NewDepthSurface(UINT width, UINT height) {
    return std::make_shared<GlDepthSurface>(width, height, alive_);
}

std::shared_ptr<VertexBuffer> GlDevice::NewVertexBuffer(UINT length, DWORD usage, DWORD fvf,
                                                        D3DPOOL pool) {
    return std::make_shared<GlVertexBuffer>(length, usage, fvf, pool, alive_);
}

std::shared_ptr<IndexBuffer> GlDevice::NewIndexBuffer(UINT length, DWORD usage, D3DFORMAT format,
                                                      D3DPOOL pool) {
    return std::make_shared<GlIndexBuffer>(length, usage, format, pool, alive_);
}

// Returns 0 and fills *error with the trimmed info log when compilation fails. The failed shader
// is deleted, so no name leaks.
GLuint GlDevice::CompileShader(GLenum stage, const std::string& source, std::string* error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        *error = ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The shaders are detached right after linking. Deleting them afterwards then frees them at once,
// while the shared fixed vertex shader stays attached to nothing and keeps being reused.
GLuint GlDevice::LinkProgram(GLuint vertex, GLuint pixel, std::string* error) {
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    glLinkProgram(program);
    glDetachShader(program, vertex);
    glDetachShader(program, pixel);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        *error = ProgramLog(program);
        glDeleteProgram(program);
        return 0;
    }
    // Done after a successful link only, since block indices exist only then.
    BindBlock(program);
    return program;
}

void GlDevice::BindBlock(GLuint program) {
    // Programs that do not declare the block get GL_INVALID_INDEX and are left alone.
    GLuint block = glGetUniformBlockIndex(program, "lm_FixedFunction");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, 0);
}

void GlDevice::UseProgram(GLuint program) {
    // applied_.program mirrors the current GL program. All program changes go through here, so the
    // check stays correct.
    if (applied_.program == program) return;
    glUseProgram(program);
    applied_.program = program;
}

GLuint GlDevice::FixedFunctionProgram(const PixelKey& key) {
    auto it = programs_.find(key);
    // Failed builds are cached too, as 0, so a broken state combination is compiled and reported
    // once, not on every draw.
    if (it != programs_.end()) return it->second;
    std::string error;
    GLuint program = 0;
    GLuint pixel = CompileShader(GL_FRAGMENT_SHADER, FixedFunctionPixelShader(key), &error);
    if (pixel) {
        program = LinkProgram(fixedVertexShader_, pixel, &error);
        glDeleteShader(pixel);
    }
    if (!program) {
        // A fault of ours, not of the input: say so once for this state combination.
        ReportRenderError("fixed-function pixel stage", error);
    } else {
        // glUniform1i acts on the current program, so the new program is made current first. Its
        // two samplers are tied to units 0 and 1, the only units the fixed stages read.
        UseProgram(program);
        glUniform1i(glGetUniformLocation(program, "lm_Sampler0"), 0);
        glUniform1i(glGetUniformLocation(program, "lm_Sampler1"), 1);
    }
    programs_.emplace(key, program);
    return program;
}

std::unique_ptr<EffectPassProgram> GlDevice::CompilePass(const EffectDescription& effect,
                                                         const EffectPassDecl& pass,
                                                         std::string* error) {
    // The pass holds alive_, not the device, so it may outlive the device safely.
    auto out = std::make_unique<GlEffectPass>(alive_);
    // No pixel shader means a states-only pass: program stays 0 and the fixed-function stages
    // draw.
    if (pass.pixelShader.empty()) {
        if (!pass.vertexShader.empty()) {
            *error = "a pass with a vertex shader needs a pixel shader";
            return nullptr;
        }
        return out;
    }
    const EffectShaderDecl* pixelDecl = effect.FindShader(pass.pixelShader);
    GLuint pixel = CompileShader(GL_FRAGMENT_SHADER, EffectPixelShader(effect, *pixelDecl), error);
    if (!pixel) {
        *error = "pixel shader " + pass.pixelShader + ": " + *error;
        return nullptr;
    }
    // Without its own vertex shader, the pass links against the fixed-function vertex stage.
    GLuint vertex = fixedVertexShader_;
    if (!pass.vertexShader.empty()) {
        const EffectShaderDecl* vertexDecl = effect.FindShader(pass.vertexShader);
        vertex = CompileShader(GL_VERTEX_SHADER, EffectVertexShader(effect, *vertexDecl), error);
        if (!vertex) {
            glDeleteShader(pixel);
            *error = "vertex shader " + pass.vertexShader + ": " + *error;
            return nullptr;
        }
    }
    out->program = LinkProgram(vertex, pixel, error);
    glDeleteShader(pixel);
    // The fixed vertex shader is shared and must survive. Only a pass's own vertex shader is
    // deleted.
    if (vertex != fixedVertexShader_) glDeleteShader(vertex);
    if (!out->program) {
        *error = "link: " + *error;
        return nullptr;
    }
    UseProgram(out->program);
    // The effect's samplers take texture units in their declared order: the first uses unit 0.
    for (size_t unit = 0; unit < effect.samplers.size(); ++unit)
        glUniform1i(glGetUniformLocation(out->program, effect.samplers[unit].name.c_str()),
                    GLint(unit));
    int offset = 0;
    // The offset advances for every parameter, including textures and those the linker dropped
    // (location -1). Offsets thus follow the caller's value layout, while only uniforms present in
    // the program are kept.
    for (const auto& p : effect.parameters) {
        GLint location = glGetUniformLocation(out->program, p.name.c_str());
        if (location >= 0 && p.type != EffectParameterType::Texture)
            out->uniforms.push_back({location, p.type, offset});
        offset += FloatCount(p.type);
    }
    // UseProgram above changed the current program, so the next fixed-function draw must pick its
    // program again.
    programDirty_ = true;
    return out;
}

void GlDevice::BindEffectPass(const EffectPassProgram* program, std::span<const float> values) {
    // A null pass, or one with program 0, leaves drawing to the fixed-function program.
    // programDirty_ makes PrepareDraw choose it afresh.
    effectPass_ = static_cast<const GlEffectPass*>(program);
    programDirty_ = true;
    if (!effectPass_ || !effectPass_->program) return;
    UseProgram(effectPass_->program);
    for (const auto& u : effectPass_->uniforms) {
        // A uniform whose floats would run past the end of values is left unset, keeping its
        // earlier value.
        if (size_t(u.offset + FloatCount(u.type)) > values.size()) continue;
        const float* v = values.data() + u.offset;
        switch (u.type) {
            case EffectParameterType::Float:
                glUniform1fv(u.location, 1, v);
                break;
            case EffectParameterType::Float2:
                glUniform2fv(u.location, 1, v);
                break;
            case EffectParameterType::Float3:
                glUniform3fv(u.location, 1, v);
                break;
            case EffectParameterType::Float4:
                glUniform4fv(u.location, 1, v);
                break;
            case EffectParameterType::Float4x4:
                glUniformMatrix4fv(u.location, 1, GL_FALSE, v);
                break;
            default:
                break;
        }
    }
}

HRESULT GlDevice::BeginScene() {
    // Scenes do not nest: a second BeginScene before EndScene fails.
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT GlDevice::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    // Submits the scene's commands without waiting for them, unlike Finish.
    glFlush();
    return D3D_OK;
}

void GlDevice::ApplyTarget() {
    // Render targets are surfaces of GL textures. A target with another owner leaves the current
    // framebuffer bound.
    auto* texture = dynamic_cast<GlTexture*>(state_.renderTarget->OwnerTexture());
    if (!texture) return;
    GLuint framebuffer = texture->Framebuffer();
    if (applied_.framebuffer != framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        applied_.framebuffer = framebuffer;
    }
    auto* depth = dynamic_cast<GlDepthSurface*>(state_.depthStencil.get());
    GLuint renderbuffer = depth ? depth->Renderbuffer() : 0;
    // Each texture remembers which depth renderbuffer its framebuffer holds. The attachment
    // changes only when the bound depth surface differs, and 0 detaches it.
    if (texture->attachedDepth != renderbuffer) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffer);
        texture->attachedDepth = renderbuffer;
    }
}

void GlDevice::ApplyRenderStates() {
    const auto& rs = state_.renderStates;
    bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    // Blend function and equation are sent only while blending is on. Switching blending on later
    // compares against the values last sent, not those of when it was off.
    if (blend != applied_.blend) {
        blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        applied_.blend = blend;
    }
    GLenum src = GlBlend(rs[D3DRS_SRCBLEND]), dest = GlBlend(rs[D3DRS_DESTBLEND]);
    if (blend && (src != applied_.srcBlend || dest != applied_.destBlend)) {
        glBlendFunc(src, dest);
        applied_.srcBlend = src;
        applied_.destBlend = dest;
    }
    GLenum op = GlBlendOp(rs[D3DRS_BLENDOP]);
    if (blend && op != applied_.blendOp) {
        glBlendEquation(op);
        applied_.blendOp = op;
    }
    // Bits 0 to 3 of COLORWRITEENABLE are red, green, blue and alpha, in GL's mask order.
    DWORD writes = rs[D3DRS_COLORWRITEENABLE];
    std::array<GLboolean, 4> mask{GLboolean((writes & 1) != 0), GLboolean((writes & 2) != 0),
                                  GLboolean((writes & 4) != 0), GLboolean((writes & 8) != 0)};
    if (mask != applied_.colorMask) {
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        applied_.colorMask = mask;
    }
    // Depth testing with no depth surface bound stays off, whatever ZENABLE says.
    bool depthTest = rs[D3DRS_ZENABLE] != 0 && state_.depthStencil != nullptr;
    if (depthTest != applied_.depthTest) {
        depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        applied_.depthTest = depthTest;
    }
    GLenum func = GlCompare(rs[D3DRS_ZFUNC]);
    if (depthTest && func != applied_.depthFunc) {
        glDepthFunc(func);
        applied_.depthFunc = func;
    }
    GLboolean depthMask = rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE;
    if (depthMask != applied_.depthMask) {
        glDepthMask(depthMask);
        applied_.depthMask = depthMask;
    }
    // Same window coordinates as Direct3D (row 0 at the top), so Direct3D's clockwise is
    // GL's counter-clockwise: culling CW faces culls GL's front faces.
    DWORD cull = rs[D3DRS_CULLMODE];
    if (cull != applied_.cull) {
        if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
            // GL_CULL_FACE is enabled only on the way from an off or unknown mode, so switching
            // between CW and CCW only changes the culled face.
            if (applied_.cull != D3DCULL_CW && applied_.cull != D3DCULL_CCW) glEnable(GL_CULL_FACE);
            glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        applied_.cull = cull;
    }
}

void GlDevice::ApplyTextures(uint32_t dirty) {
    for (GLuint unit = 0; unit < kSamplerCount; ++unit) {
        // Texture bindings and sampler parameters are applied separately, so a change to one kind
        // does not redo the other.
        if (dirty & kDirtyTextures) {
            auto* texture = dynamic_cast<GlTexture*>(state_.textures[unit].get());
            GLuint name = texture ? texture->Name() : blackTexture_;
            if (name != applied_.textures[unit]) {
                glActiveTexture(GL_TEXTURE0 + unit);
                glBindTexture(GL_TEXTURE_2D, name);
                applied_.textures[unit] = name;
            }
        }
        if (dirty & kDirtySamplers) {
            const auto& s = state_.samplerStates[unit];
            auto& a = applied_.samplers[unit];
            GLuint sampler = samplers_[unit];
            // a[] holds the raw D3D values last applied for this unit. Each comparison records the
            // new value through the assignment inside the call.
            if (a[0] != s[D3DSAMP_ADDRESSU])
                glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                                    GlAddress(a[0] = s[D3DSAMP_ADDRESSU]));
            if (a[1] != s[D3DSAMP_ADDRESSV])
                glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                                    GlAddress(a[1] = s[D3DSAMP_ADDRESSV]));
            if (a[2] != s[D3DSAMP_MAGFILTER])
                glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                                    GlFilter(a[2] = s[D3DSAMP_MAGFILTER]));
            if (a[3] != s[D3DSAMP_MINFILTER])
                glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                                    GlFilter(a[3] = s[D3DSAMP_MINFILTER]));
            if (a[4] != s[D3DSAMP_BORDERCOLOR]) {
                D3DCOLOR c = a[4] = s[D3DSAMP_BORDERCOLOR];
                // D3DCOLOR is ARGB in one word. For example 0x80FF0000 gives red 1, green 0, blue
                // 0, alpha 128/255 ≈ 0.502.
                float border[4] = {float((c >> 16) & 0xFF) / 255, float((c >> 8) & 0xFF) / 255,
                                   float(c & 0xFF) / 255, float(c >> 24) / 255};
                glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
            }
        }
    }
    // Leaves unit 0 active, as Initialize does.
    glActiveTexture(GL_TEXTURE0);
}

void GlDevice::ApplyStream() {
    DWORD fvf = state_.fvf;
    vertexSize_ = VertexSize(fvf);
    auto* vb = dynamic_cast<GlVertexBuffer*>(state_.stream.get());
    auto* ib = dynamic_cast<GlIndexBuffer*>(state_.indices.get());
    // The index buffer binding belongs to the vertex array, so it is set even when no vertex
    // buffer is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib ? ib->Name() : 0);
    if (!vb) return;
    glBindBuffer(GL_ARRAY_BUFFER, vb->Name());
    // Attributes are placed at streamOffset plus the sizes of the fields before them, walking the
    // same fields as VertexSize. Each vertex lies stride bytes after the previous one.
    GLsizei stride = GLsizei(state_.streamStride);
    uintptr_t offset = state_.streamOffset;
    auto pointer = [&](GLuint location, GLint size, GLenum type, GLboolean normalised) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, type, normalised, stride,
                              reinterpret_cast<const void*>(offset));
    };
    bool rhw = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    pointer(kAttrPosition, rhw ? 4 : 3, GL_FLOAT, GL_FALSE);
    offset += rhw ? 16 : 12;
    if (fvf & D3DFVF_NORMAL) {
        pointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE);
        offset += 12;
    } else {
        // A missing attribute is disabled and given a constant: normal (0, 0, 1), white diffuse,
        // texture coordinates (0, 0).
        glDisableVertexAttribArray(kAttrNormal);
        glVertexAttrib3f(kAttrNormal, 0, 0, 1);
    }
    // Point size and specular are read by no attribute but still occupy bytes, so the offset skips
    // them.
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        // D3DCOLOR is the bytes B, G, R, A.
        pointer(kAttrColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        offset += 4;
    } else {
        glDisableVertexAttribArray(kAttrColor);
        glVertexAttrib4f(kAttrColor, 1, 1, 1, 1);
    }
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // Only two texture coordinate sets reach the vertex stage; sets beyond the second are not
    // bound.
    for (UINT set = 0; set < 2; ++set) {
        GLuint location = kAttrTexCoord0 + set;
        if (set < sets) {
            pointer(location, 2, GL_FLOAT, GL_FALSE);
            offset += 8;
        } else {
            glDisableVertexAttribArray(location);
            glVertexAttrib2f(location, 0, 0);
        }
    }
}

HRESULT GlDevice::PrepareDraw(D3DPRIMITIVETYPE type) {
    // Order matters: the target is bound before render states, because depth testing depends on
    // the bound depth surface. That is also why a target change reapplies render states.
    uint32_t dirty = TakeDirty();
    if (dirty & kDirtyTarget) ApplyTarget();
    if (dirty & kDirtyViewport) {
        const D3DVIEWPORT9& v = state_.viewport;
        glViewport(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
        glDepthRange(v.MinZ, v.MaxZ);
    }
    if (dirty & (kDirtyRenderStates | kDirtyTarget)) ApplyRenderStates();
    if (dirty & (kDirtyTextures | kDirtySamplers)) ApplyTextures(dirty);
    if (dirty & kDirtyStream) ApplyStream();
    // The uniform block is filled from the whole state and uploaded in one piece whenever any
    // input of the fixed-function stages changed.
    if (dirty & (kDirtyTransforms | kDirtyLighting | kDirtyRenderStates | kDirtyStages |
                 kDirtyViewport | kDirtyStream)) {
        FillFixedFunctionBlock(state_, &block_);
        glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof block_, &block_);
    }
    bool pointList = type == D3DPT_POINTLIST;
    if (effectPass_ && effectPass_->program) {
        UseProgram(effectPass_->program);
    } else {
        // The fixed program depends on pixel state and on whether points are drawn. It is
        // re-picked when either changes, or after an effect pass was bound or compiled.
        if (programDirty_ || pointList != pointList_ ||
            (dirty & (kDirtyStages | kDirtyTextures | kDirtyRenderStates))) {
            fixedProgram_ = FixedFunctionProgram(MakePixelKey(state_, pointList));
            pointList_ = pointList;
            programDirty_ = false;
        }
        // A fixed program that failed to build makes every draw with that state fail rather than
        // draw with a stale program.
        if (!fixedProgram_) return D3DERR_INVALIDCALL;
        UseProgram(fixedProgram_);
    }
    return D3D_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    uint64_t count = VertexCount(type, primitiveCount);
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    // Drawing nothing, or having no vertex buffer, succeeds without a GL call.
    if (primitiveCount == 0 || !state_.stream) return D3D_OK;
    UINT stride = state_.streamStride;
    // The last vertex read must end inside the buffer. Example: offset 0, stride 24, start 10, 3
    // listed triangles (9 vertices) gives 0 + 18 × 24 + 24 = 456 bytes needed.
    if (stride == 0 || stride < VertexSize(state_.fvf) ||
        state_.streamOffset + (startVertex + count - 1) * stride + VertexSize(state_.fvf) >
            state_.stream->Length())
        return D3DERR_INVALIDCALL;
    HRESULT hr = PrepareDraw(type);
    if (FAILED(hr)) return hr;
    glDrawArrays(GlPrimitive(type), GLint(startVertex), GLsizei(count));
    return D3D_OK;
}

// The two unnamed counts are not used: the vertex range is found from the indices themselves.
HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT, UINT,
                                       UINT startIndex, UINT primitiveCount) {
    uint64_t count = VertexCount(type, primitiveCount);
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    if (primitiveCount == 0 || !state_.stream) return D3D_OK;
    const IndexBuffer* ib = state_.indices.get();
    UINT stride = state_.streamStride;
    if (!ib || stride == 0 || stride < VertexSize(state_.fvf)) return D3DERR_INVALIDCALL;
    UINT indexSize = ib->IndexSize();
    // The indices drawn must lie inside the index buffer. Example: 100 16-bit indices from index
    // 50 need 300 bytes.
    if ((uint64_t(startIndex) + count) * indexSize > ib->Length()) return D3DERR_INVALIDCALL;
    // Every index must land inside the vertex buffer: GL would read past its end.
    int64_t lowest = INT64_MAX, highest = -1;
    const uint8_t* data = ib->Data() + size_t(startIndex) * indexSize;
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t index;
        if (indexSize == 2) {
            uint16_t v;
            std::memcpy(&v, data + i * 2, 2);
            index = v;
        } else {
            std::memcpy(&index, data + i * 4, 4);
        }
        lowest = std::min<int64_t>(lowest, index);
        highest = std::max<int64_t>(highest, index);
    }
    // Example: 16-bit indices {5, 2, 9} with base vertex -2 read vertices 0 to 7. With stride and
    // format size 32 the buffer must hold 7 × 32 + 32 = 256 bytes.
    if (lowest + baseVertexIndex < 0 || state_.streamOffset +
                                                uint64_t(highest + baseVertexIndex) * stride +
                                                VertexSize(state_.fvf) >
                                            state_.stream->Length())
        return D3DERR_INVALIDCALL;
    HRESULT hr = PrepareDraw(type);
    if (FAILED(hr)) return hr;
    glDrawElementsBaseVertex(
        GlPrimitive(type), GLsizei(count), indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize), baseVertexIndex);
    return D3D_OK;
}

HRESULT GlDevice::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
    // Clearing a list of rectangles is refused; only the whole viewport can be cleared.
    if (count != 0 || rects) return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !state_.depthStencil)
        return D3DERR_INVALIDCALL;
    uint32_t dirty = TakeDirty();
    if (dirty & kDirtyTarget) ApplyTarget();
    if (dirty & kDirtyViewport) {
        const D3DVIEWPORT9& v = state_.viewport;
        glViewport(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
        glDepthRange(v.MinZ, v.MaxZ);
    }
    // Only the target and viewport are used here. Every other dirty bit is put back for the next
    // draw to apply.
    MarkDirty(dirty & ~(kDirtyTarget | kDirtyViewport));
    // Direct3D clears the viewport whatever the write masks say.
    const D3DVIEWPORT9& v = state_.viewport;
    // The scissor limits the clear to the viewport, as Direct3D's clear does, and is switched off
    // again below.
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(float((color >> 16) & 0xFF) / 255, float((color >> 8) & 0xFF) / 255,
                     float(color & 0xFF) / 255, float(color >> 24) / 255);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glDepthMask(GL_TRUE);
        // The depth value is clamped into 0..1, the range GL accepts for depth.
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glStencilMask(0xFFFFFFFF);
        glClearStencil(GLint(stencil));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits) glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    // The masks were forced open for the clear. They are restored to the values applied_ records,
    // so the cache stays true.
    const auto& m = applied_.colorMask;
    glColorMask(m[0], m[1], m[2], m[3]);
    glDepthMask(applied_.depthMask);
    return D3D_OK;
}

std::optional<Image> GlDevice::ReadRenderTarget(Texture& target) {
    auto* texture = dynamic_cast<GlTexture*>(&target);
    if (!texture) return std::nullopt;
    Image image{target.Width(), target.Height(), D3DFMT_A8R8G8B8,
                std::vector<uint8_t>(size_t(target.Width()) * target.Height() * 4)};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, texture->Framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(target.Width()), GLsizei(target.Height()), GL_BGRA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    // Only the read binding was changed; it goes back to the framebuffer the draw state uses.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, applied_.framebuffer);
    return image;
}

void GlDevice::WriteRenderTarget(Texture& target, const Image& image) {
    auto* texture = dynamic_cast<GlTexture*>(&target);
    // An image of another size is ignored without a GL call.
    if (!texture || image.width != target.Width() || image.height != target.Height()) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(image.width), GLsizei(image.height), GL_BGRA,
                    GL_UNSIGNED_BYTE, image.pixels.data());
    // Unit 0 is active here, so restoring its recorded texture keeps applied_.textures right.
    glBindTexture(GL_TEXTURE_2D, applied_.textures[0]);
}

HRESULT GlDevice::Reset(UINT backBufferWidth, UINT backBufferHeight) {
    // The shared state is reset first. The context is resized only when that succeeded.
    const HRESULT result = StateDevice::Reset(backBufferWidth, backBufferHeight);
    if (result != D3D_OK) return result;
    return context_->ResizeFrames(backBufferWidth, backBufferHeight) ? D3D_OK
                                                                     : D3DERR_INVALIDCALL;
}

HRESULT GlDevice::Present() {
    // An offscreen context has nothing to show; presenting just succeeds.
    if (!context_->HasWindow()) return D3D_OK;
    auto* backBuffer = dynamic_cast<GlTexture*>(GetBackBuffer()->OwnerTexture());
    FrameMemory memory;
    if (context_->NextFrameMemory(&memory)) {
        // Row 0 of the back buffer is the top, as in the memory: one read, no flip.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer->Framebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Row length is in pixels. For example a 3200-byte pitch holds 800 pixels, so rows land
        // pitch bytes apart even when the memory is wider than the frame.
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(memory.pitch / 4));
        // Only the part both have is copied, in case the window memory and the back buffer differ
        // in size.
        glReadPixels(0, 0, GLsizei(std::min(memory.width, backBuffer->Width())),
                     GLsizei(std::min(memory.height, backBuffer->Height())), GL_BGRA,
                     GL_UNSIGNED_BYTE, memory.pixels);
        // Row length is reset so later reads pack tightly again.
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        // Binding GL_FRAMEBUFFER restores both the read and draw bindings to what applied_
        // records.
        glBindFramebuffer(GL_FRAMEBUFFER, applied_.framebuffer);
        return context_->ShowFrameMemory() ? D3D_OK : E_FAIL;
    }
    UINT width = 0, height = 0;
    context_->WindowSize(&width, &height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer->Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Row 0 of the back buffer is the top; the window's row 0 is its bottom.
    glBlitFramebuffer(0, 0, GLint(backBuffer->Width()), GLint(backBuffer->Height()), 0,
                      GLint(height), GLint(width), 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, applied_.framebuffer);
    return context_->SwapBuffers() ? D3D_OK : E_FAIL;
}

void GlDevice::Finish() {
    // Blocks until every GL command issued so far has completed.
    glFinish();
}

}  // namespace lumetra
