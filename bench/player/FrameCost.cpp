// Headless frame cost of the built-in demo against a plain OpenGL program drawing the same
// passes from the same data, interleaved frame by frame in one run: the player's frame (frame
// move excluded) and then the plain program's frame of the same scene state, each ending with
// glFinish, so the figures are whole frames on the software renderer and any load on the
// machine falls on both alike.
//
// The plain program is what a hand-written renderer of the scene would do: one clear, the
// picture quad (opaque), the border quads that show, each sprite mesh of the slide (its
// vertices uploaded every frame, as the particles rewrite theirs) with its blend, and the fade
// quad while it darkens the screen. Its textures are the scene's own pixels.
//
//   player_frame_cost [WIDTHxHEIGHT] [FRAMES] [DOCUMENT]
//
// Two phases of FRAMES frames at 1/30 s: the first slide (0–10 s, the picture alone) and the
// second (17–27 s, with the rain and flow layers). Prints the median of each, and the ratio;
// and, interleaved too, the player's frame with the fade overlay drawn at alpha 0 as it was
// before invisible passes were skipped.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "lights/Light2D.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlContext.h"
#include "player/DocumentSource.h"
#include "player/ScenePlayer.h"
#include "scene/SpriteGeometry.h"
#include "show/SlideShow.h"

namespace {

using namespace lumetra;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

template <class F>
double TimeMs(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texCoord;
uniform mat4 placement;
out vec4 vColour;
out vec2 vTexCoord;
void main() {
    gl_Position = placement * vec4(position.xyz, 1.0);
    gl_Position.y = -gl_Position.y;  // row 0 at the top, as the device draws
    vColour = colour;
    vTexCoord = texCoord;
})";
const char* kFragmentShader = R"(#version 330 core
uniform sampler2D picture;
uniform int textured;
in vec4 vColour;
in vec2 vTexCoord;
out vec4 colour;
void main() { colour = textured != 0 ? texture(picture, vTexCoord) * vColour : vColour; })";

// The plain program: its own context, target, one program, and the scene's data.
class PlainFrame {
public:
    PlainFrame(UINT width, UINT height) : context_(CreateOffscreenGlContext()) {
        if (!context_) return;
        width_ = width;
        height_ = height;
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glGenTextures(1, &target_);
        glBindTexture(GL_TEXTURE_2D, target_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        glViewport(0, 0, GLsizei(width), GLsizei(height));
        program_ = glCreateProgram();
        for (auto [stage, source] : {std::pair{GL_VERTEX_SHADER, kVertexShader},
                                     std::pair{GL_FRAGMENT_SHADER, kFragmentShader}}) {
            GLuint s = glCreateShader(stage);
            glShaderSource(s, 1, &source, nullptr);
            glCompileShader(s);
            glAttachShader(program_, s);
            glDeleteShader(s);
        }
        glLinkProgram(program_);
        glUseProgram(program_);
        placement_ = glGetUniformLocation(program_, "placement");
        textured_ = glGetUniformLocation(program_, "textured");
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vertices_);
        glGenBuffers(1, &indices_);
        glBindBuffer(GL_ARRAY_BUFFER, vertices_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    }
    bool Ok() const { return context_ != nullptr; }
    void MakeCurrent() { context_->MakeCurrent(); }

    // One frame of the slide shown now, from the scene's own state; `meshes` are the slide's
    // sprite meshes with the texture each shows (SpriteMeshes).
    void Draw(ScenePlayer& player, const std::vector<std::pair<TexturedSpriteMesh*, const Texture*>>& meshes) {
        DS_SlideShow_Light& root = player.Root();
        const auto& slide = root.CurrentSlide();
        if (!slide || !slide->light) return;
        DS_2D_Light& light = *slide->light;
        const SceneView& view = player.Scene().view;
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const PlacedQuad& picture = light.PictureQuad();
        DrawPlaced(view, picture, picture.texture.get());
        for (const PlacedQuad& border : light.BorderQuads()) {
            if (!IsOffSurface(view, border.vertices, border.world)) {
                DrawPlaced(view, border, border.texture.get());
            }
        }
        for (const auto& [mesh, texture] : meshes) DrawMesh(view, *mesh, texture);
        if (const ColorOverlayQuad* fade = root.FadeQuad(); fade && fade->Alpha() != 0) {
            DrawFade(*fade);
        }
    }

    // The last frame drawn, B, G, R, A rows from the top.
    std::vector<uint8_t> ReadFrame() {
        std::vector<uint8_t> pixels(size_t(width_) * height_ * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data());
        return pixels;
    }

private:
    GLuint TextureFor(const Texture* texture) {
        if (!texture) return 0;
        auto found = textures_.find(texture);
        if (found != textures_.end()) return found->second;
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        std::vector<uint8_t> pixels = texture->Pixels();
        pixels.resize(size_t(texture->Width()) * texture->Height() * 4, 0xFF);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(texture->Width()),
                     GLsizei(texture->Height()), 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        textures_[texture] = name;
        return name;
    }

    void SetPlacement(const D3DXMATRIX& m) {
        glUniformMatrix4fv(placement_, 1, GL_FALSE, &m.m[0][0]);
    }

    void DrawPlaced(const SceneView& view, const PlacedQuad& quad, const Texture* texture) {
        SetPlacement(view.WorldViewProjection(quad.world));
        glBindTexture(GL_TEXTURE_2D, TextureFor(texture));
        glUniform1i(textured_, texture ? 1 : 0);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad.vertices, quad.vertices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), nullptr);
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 1, 1, 1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<const void*>(12));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    void DrawMesh(const SceneView& view, TexturedSpriteMesh& mesh, const Texture* texture) {
        const auto& geometry = mesh.Mesh();
        if (!geometry.vertexBuffer || !geometry.indexBuffer) return;
        SetPlacement(view.WorldViewProjection(geometry.world));
        glBindTexture(GL_TEXTURE_2D, TextureFor(texture));
        glUniform1i(textured_, texture ? 1 : 0);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(geometry.vertexCount * sizeof(DX_V::PCT)),
                     geometry.vertexBuffer->Data(), GL_STREAM_DRAW);
        const bool wide = geometry.indexBuffer->Format() == D3DFMT_INDEX32;
        const GLsizei count = GLsizei(geometry.indexedPrimitiveCount * 3);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count) * (wide ? 4 : 2),
                     geometry.indexBuffer->Data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DX_V::PCT), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DX_V::PCT),
                              reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DX_V::PCT),
                              reinterpret_cast<const void*>(16));
        glEnable(GL_BLEND);
        const bool additive = mesh.Additive();
        const Texture* second = mesh.SecondLayer().get();
        glBlendFunc(GL_SRC_ALPHA, additive && !second ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        const GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        glDrawElements(GL_TRIANGLES, count, type, nullptr);
        if (second) {
            glBindTexture(GL_TEXTURE_2D, TextureFor(second));
            glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glDrawElements(GL_TRIANGLES, count, type, nullptr);
        }
        glDisable(GL_BLEND);
    }

    void DrawFade(const ColorOverlayQuad& fade) {
        // Screen pixels to clip space (y is flipped back by the vertex stage).
        D3DXMATRIX m{};
        m.m[0][0] = 2.0f / float(width_);
        m.m[1][1] = -2.0f / float(height_);
        m.m[2][2] = 1;
        m.m[3][0] = -1;
        m.m[3][1] = 1;
        m.m[3][3] = 1;
        SetPlacement(m);
        glUniform1i(textured_, 0);
        glBufferData(GL_ARRAY_BUFFER, sizeof fade.vertices, fade.vertices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorOverlayVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ColorOverlayVertex),
                              reinterpret_cast<const void*>(16));
        glDisableVertexAttribArray(2);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_BLEND);
    }

    std::unique_ptr<GlContext> context_;
    UINT width_ = 0, height_ = 0;
    GLuint framebuffer_ = 0, target_ = 0, program_ = 0, vao_ = 0, vertices_ = 0, indices_ = 0;
    GLint placement_ = -1, textured_ = -1;
    std::map<const Texture*, GLuint> textures_;
};

// The sprite meshes the slide draws now, last first as the light draws them, each with the
// texture of its current frame (which the mesh names by binding it on the player's device:
// call with the player's context current).
std::vector<std::pair<TexturedSpriteMesh*, const Texture*>> SpriteMeshes(ScenePlayer& player) {
    std::vector<std::pair<TexturedSpriteMesh*, const Texture*>> meshes;
    const auto& slide = player.Root().CurrentSlide();
    if (!slide) return meshes;
    Device& device = player.GetDevice();
    for (auto it = slide->visualObjects.rbegin(); it != slide->visualObjects.rend(); ++it) {
        auto* mesh = dynamic_cast<TexturedSpriteMesh*>(it->get());
        if (!mesh || (*it)->HasNothingToDraw() || !mesh->BindFrame(device)) continue;
        meshes.emplace_back(mesh, device.GetTexture(0).get());
    }
    return meshes;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned width = 1920, height = 1080, frames = 300;
    if (argc > 1) std::sscanf(argv[1], "%ux%u", &width, &height);
    if (argc > 2) frames = static_cast<unsigned>(std::max(1, std::atoi(argv[2])));
    std::vector<uint8_t> document;
    if (argc > 3) {
        std::ifstream in(argv[3], std::ios::binary);
        document.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        const auto demo = BuiltinDemo();
        document.assign(demo.begin(), demo.end());
    }
    // The player's device on a context of its own, made current before each of its frames.
    auto playerContext = CreateOffscreenGlContext();
    if (!playerContext) return 1;
    GlContext* playerGl = playerContext.get();
    auto device = CreateGlDevice(std::move(playerContext), width, height);
    if (!device) return 1;
    ScenePlayer player(*device, ResourceLibrary(DefaultLibraryDirectory()));
    try {
        player.Load(document);
    } catch (const std::exception& e) {
        // A broken document, or a build whose built-in demo is empty: said, not a crash.
        std::fprintf(stderr, "player_frame_cost: cannot play the document: %s\n", e.what());
        return 1;
    }
    player.SetPicturePosition(2);
    auto plainFrame = std::make_unique<PlainFrame>(width, height);
    if (!plainFrame->Ok()) return 1;
    PlainFrame& plain = *plainFrame;

    std::printf("%ux%u, %u frames a phase, interleaved; median ms a frame (glFinish included)\n",
                width, height, frames);
    const struct {
        const char* name;
        double start;
    } phases[] = {{"first slide (0-10 s)", 0.0}, {"second slide (17-27 s)", 17.0}};
    // As the player drew before passes that change no pixel were skipped: the fade overlay
    // drawn at alpha 0 as well.
    ColorOverlayQuad clearFade;
    clearFade.SetRect(0, 0, float(width), float(height), 0x00000000);
    for (const auto& phase : phases) {
        std::vector<double> scene, hand, unskipped;
        for (unsigned i = 0; i < frames; ++i) {
            playerGl->MakeCurrent();
            player.FrameMove(phase.start + i / 30.0);
            const auto skipped = [&] {
                return TimeMs([&] {
                    player.Render();
                    device->Finish();
                });
            };
            // Which of the two goes first alternates: the second finds the first's uploads done.
            if (i % 2 == 0) scene.push_back(skipped());
            unskipped.push_back(TimeMs([&] {
                player.Render();
                const auto& slide = player.Root().CurrentSlide();
                const ColorOverlayQuad* fade = player.Root().FadeQuad();
                if (slide && slide->light && fade && fade->Alpha() == 0) {
                    device->BeginScene();
                    slide->light->DrawColorOverlay(clearFade);
                    device->EndScene();
                }
                device->Finish();
            }));
            if (i % 2 == 1) scene.push_back(skipped());
            const auto meshes = SpriteMeshes(player);
            plain.MakeCurrent();
            hand.push_back(TimeMs([&] {
                plain.Draw(player, meshes);
                glFinish();
            }));
        }
        const double s = Median(scene), p = Median(hand);
        // The two programs drew the same picture: their last frames side by side.
        const std::vector<uint8_t> mine = plain.ReadFrame();
        playerGl->MakeCurrent();
        const auto theirs = device->ReadSurface(*device->GetBackBuffer());
        double sum = 0;
        int largest = 0;
        size_t compared = 0;
        for (size_t i = 0; theirs && i < mine.size() && i < theirs->pixels.size(); ++i) {
            if (i % 4 == 3) continue;  // colour only
            const int d = std::abs(int(mine[i]) - int(theirs->pixels[i]));
            largest = std::max(largest, d);
            sum += d;
            ++compared;
        }
        std::printf("  %-24s player %.2f ms, plain GL %.2f ms, ratio %.3f "
                    "(last frames differ by %d at most, %.3f on average)\n",
                    phase.name, s, p, s / p, largest, compared ? sum / double(compared) : 0.0);
        std::printf("  %-24s with the invisible fade drawn as before: %.2f ms (%.2fx)\n", "",
                    Median(unskipped), Median(unskipped) / s);
        std::fflush(stdout);
    }
    // The plain program's context goes first; the player's is current for its own clean-up.
    plainFrame.reset();
    playerGl->MakeCurrent();
    return 0;
}
