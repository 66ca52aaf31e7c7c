#pragma once
// The runtime objects of the shader-drawn particle layers and the drawing steps they share:
// DS_GlowingObj (a glow of the sprites laid over the scene, then the sprites), DS_FXObj (the
// sprites drawn through the layer's effect after the layer sets its parameters), and the
// helpers for drawing a sprite array through every pass of an effect and for drawing into an
// off-screen target of the resource manager.

#include <memory>

#include "base/DsString.h"
#include "particles/SpriteArrayObj.h"

namespace lumetra {

class DS_ABRender;
class DS_FXParticleSystemCtrl;
class DS_GlowEffectCtrl;
class DS_StatBaseFXCtrl;
class DS_FileLink3;
class Effect;
class RenderTargetPair;

// The effect a link names, or the library effect `own` when the link's cannot run here (a
// missing file, Direct3D code from an old document), saying so once on stderr for the class.
std::shared_ptr<Effect> LayerEffect(SceneContext* scene, const DS_FileLink3& link, uint64_t own,
                                    const char16_t* className);

// Draws `quads` quads of a sprite array (picture pixels) through every pass of an effect.
void DrawMeshPasses(SceneContext& scene, const DS_IndexedMesh<DX_V::PCT>& mesh, UINT quads,
                    Effect& effect);

// Drawing into a target pair with the view fitted to it (placement mode 3), for the length
// of a scope: the pair's Begin, the light's BeginTarget and the view on the device; the end
// undoes them in the other order. Does nothing (Active() false) when the pair has no texture.
class TargetScope {
public:
    TargetScope(SceneContext& scene, DS_ABRender& render, RenderTargetPair& target);
    ~TargetScope();
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;
    bool Active() const { return active_; }

private:
    SceneContext& scene_;
    DS_ABRender& render_;
    RenderTargetPair& target_;
    bool active_ = false;
};

// The glowing sprites: every frame the controller's Animate, its clock, its particles and
// the quads; drawn in three steps (the glow into a 512 × 512 target under maximum blending,
// the target laid over the scene behind, the sprites on top).
class DS_GlowingObj : public ParticleGeomArray {
public:
    static constexpr UINT kGlowTargetSize = 512;

    explicit DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> description);

    void Draw(DS_ABRender& render) override;
    void Update(double t) override;
    bool UsesBackground() const override;
    bool HasNothingToDraw() const override;

    DS_GlowEffectCtrl& Glow() const;

    ds_string guid;  // names the glow target in the resource manager
};

// A shader-drawn layer with its own timeline (explosion, static text): the controller sets
// the effect's parameters, then the sprites are drawn through it.
class DS_FXObj : public ParticleGeomArray {
public:
    explicit DS_FXObj(std::unique_ptr<DS_StatBaseFXCtrl> description);

    void Draw(DS_ABRender& render) override;
    void Update(double t) override;
    bool HasNothingToDraw() const override;

    DS_StatBaseFXCtrl& Fx() const;
};

}  // namespace lumetra
