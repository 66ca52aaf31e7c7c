#include "particles/ShaderDrawn.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "base/Guid.h"
#include "particles/FXParticleSystemCtrl.h"
#include "platform/render/Diagnostics.h"
#include "platform/render/Effect.h"
#include "platform/render/EffectFile.h"
#include "scene/ABRender.h"
#include "scene/DocResManager.h"
#include "scene/LibraryNames.h"
#include "scene/ResourceLibrary.h"
#include "scene/ScreenQuads.h"

namespace lumetra {

namespace {

// Whether the first stored block of a link holds bytes that are not our effect format.
bool StoredInAnotherFormat(const DS_DocResManager& resources, const DS_FileLink3& link) {
    const auto* blocks = resources.FileBytes(link);
    if (!blocks || blocks->empty() || blocks->front().bytes.empty()) return false;
    const auto& bytes = blocks->front().bytes;
    const size_t n = std::min(bytes.size(), kEffectFileMagic.size());
    return !std::ranges::equal(std::span(bytes).first(n), kEffectFileMagic.substr(0, n),
                               [](uint8_t b, char c) { return b == static_cast<uint8_t>(c); });
}

}  // namespace

std::shared_ptr<Effect> LayerEffect(SceneContext* scene, const DS_FileLink3& link, uint64_t own,
                                    const char16_t* className) {
    DS_DocResManager* resources = scene ? scene->resources : nullptr;
    if (!resources) return nullptr;
    std::shared_ptr<Effect> effect;
    // Stored bytes in another format are not offered to the device, which would only refuse
    // them with a message of its own: the one below says it all.
    if (!StoredInAnotherFormat(*resources, link)) effect = resources->EffectFor(link);
    const bool isOwn = NamesResourceLibrary(link.path) && link.ident == own;
    if (!effect && own != 0 && !isOwn) {
        DS_FileLink3 library;
        library.path = kResourceLibraryName;
        library.ident = own;
        effect = resources->EffectFor(library);
        if (link.path.empty() && effect) return effect;  // nothing stored: the class's own, quietly
        std::string name;
        for (const char16_t* c = className; c && *c; ++c) name += static_cast<char>(*c);
        ReportRenderError(name, "its effect cannot run here; library effect " +
                                    std::to_string(own) +
                                    (effect ? " draws instead" : " is missing too"));
    }
    return effect;
}

void DrawMeshPasses(SceneContext& scene, const DS_IndexedMesh<DX_V::PCT>& mesh, UINT quads,
                    Effect& effect) {
    Device* device = scene.device;
    quads = std::min(quads, mesh.vertexCount / 4);
    if (!device || !mesh.vertexBuffer || !mesh.indexBuffer || quads == 0) return;
    scene.view.Transform(*device, mesh.world);
    device->SetIndices(mesh.indexBuffer);
    device->SetVertexShader(nullptr);
    device->SetFVF(DX_V::PCT::kFvf);
    device->SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(DX_V::PCT));
    UINT passes = 0;
    if (FAILED(effect.Begin(&passes, 0))) return;
    for (UINT pass = 0; pass < passes; ++pass) {
        if (FAILED(effect.BeginPass(pass))) continue;
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * quads, 0, 2 * quads);
        effect.EndPass();
    }
    effect.End();
}

TargetScope::TargetScope(SceneContext& scene, DS_ABRender& render, RenderTargetPair& target)
    : scene_(scene), render_(render), target_(target) {
    // Without a texture the pair's Begin would leave the drawing on the current target.
    if (!scene.device || !target.Exists()) return;
    target.Begin(*scene.device);
    render.BeginTarget(*target.Current(), kPlacementSceneCopy);
    scene.view.ApplyView(*scene.device);
    active_ = true;
}

TargetScope::~TargetScope() {
    if (!active_) return;
    target_.End(*scene_.device);
    render_.EndTarget();
    scene_.view.ApplyView(*scene_.device);
}

// ---- DS_GlowingObj ----

DS_GlowingObj::DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> description)
    : ParticleGeomArray(std::move(description)), guid(NewGuidText()) {
    // The textures and the picture's proportions come first: the particles made by the count
    // take their shape from them.
    Glow().PrepareEffect();
    BindCount();
    if (SceneContext* scene = controller->scene; scene && scene->resources) {
        RenderTargetPair& target = scene->resources->TargetFor(guid);
        if (scene->device && (target.Width() != kGlowTargetSize || target.Height() != kGlowTargetSize)) {
            target.CreateAtSize(*scene->device, kGlowTargetSize, kGlowTargetSize);
        }
    }
}

DS_GlowEffectCtrl& DS_GlowingObj::Glow() const { return static_cast<DS_GlowEffectCtrl&>(*controller); }

bool DS_GlowingObj::UsesBackground() const { return true; }

bool DS_GlowingObj::HasNothingToDraw() const {
    return controller->DrawnCount() == 0 || !Glow().loadedEffect || !controller->scene;
}

void DS_GlowingObj::Update(double t) {
    DS_GlowEffectCtrl& c = Glow();
    c.Animate();
    c.TimeStep(t);
    ParticleQuads quads;
    if (BeginQuads(quads)) {
        c.UpdateParticles(particles, &quads);
        EndQuads();
    } else {
        c.UpdateParticles(particles, nullptr);
    }
}

void DS_GlowingObj::Draw(DS_ABRender& render) {
    if (HasNothingToDraw()) return;
    DS_GlowEffectCtrl& c = Glow();
    SceneContext& scene = *c.scene;
    Effect& effect = *c.loadedEffect;
    const UINT quads = static_cast<UINT>(std::min<size_t>(c.DrawnCount(), particles.size()));
    const uint32_t g = c.glowColour.value;
    const float strength = std::isfinite(c.strength.result) ? c.strength.result : 0.0f;
    const float blendColour[4] = {static_cast<float>(g & 0xFF) / 255.0f,
                                  static_cast<float>((g >> 8) & 0xFF) / 255.0f,
                                  static_cast<float>((g >> 16) & 0xFF) / 255.0f, strength};
    effect.SetTexture("Texture1", c.glowTexture);
    effect.SetTechnique("Blend_Max");
    // The glow: the sprites drawn with the glow texture into the cleared target, which is
    // then laid over the scene behind. A target that could not be made skips the glow
    // (drawing it would land on the scene itself).
    RenderTargetPair* target = scene.resources ? &scene.resources->TargetFor(guid) : nullptr;
    bool glowDrawn = false;
    if (target) {
        TargetScope into(scene, render, *target);
        if (into.Active()) {
            scene.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
            DrawMeshPasses(scene, *this, quads, effect);
            glowDrawn = true;
        }
    }
    if (glowDrawn) {
        effect.SetTechnique(c.blend.value == 1 ? "Blend_Screen" : "Blend_Normal");
        effect.SetFloatArray("BlendColor", blendColour, 4);
        effect.SetTexture("Texture1", render.BackgroundTexture());
        effect.SetTexture("Texture2", target->Current());
        render.DrawQuadPasses(render.PictureQuad(), effect);
    }
    effect.SetTechnique("Common");
    effect.SetTexture("Texture1", c.spriteTexture);
    DrawMeshPasses(scene, *this, quads, effect);
}

// ---- DS_FXObj ----

DS_FXObj::DS_FXObj(std::unique_ptr<DS_StatBaseFXCtrl> description)
    : ParticleGeomArray(std::move(description)) {
    Fx().PrepareEffect();
    BindCount();
}

DS_StatBaseFXCtrl& DS_FXObj::Fx() const { return static_cast<DS_StatBaseFXCtrl&>(*controller); }

bool DS_FXObj::HasNothingToDraw() const {
    return controller->DrawnCount() == 0 || !Fx().loadedEffect || !controller->scene;
}

void DS_FXObj::Update(double t) {
    DS_StatBaseFXCtrl& c = Fx();
    c.TimeStep(t);
    ParticleQuads quads;
    if (BeginQuads(quads)) {
        c.UpdateParticles(particles, &quads);
        EndQuads();
    } else {
        c.UpdateParticles(particles, nullptr);
    }
}

void DS_FXObj::Draw(DS_ABRender& render) {
    if (HasNothingToDraw()) return;
    DS_StatBaseFXCtrl& c = Fx();
    // A layer that has nothing to show this frame draws nothing, rather than its quad with
    // whatever another layer left in the shared effect.
    if (!c.SetEffectParams(render)) return;
    DrawMeshPasses(*c.scene, *this, static_cast<UINT>(std::min<size_t>(c.DrawnCount(), particles.size())),
                   *c.loadedEffect);
}

}  // namespace lumetra
