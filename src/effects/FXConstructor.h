#pragma once
// The description base of screen effects: layers that redraw part or all of the picture
// through a shader effect from the resource library (waves, light, water, fire, moving,
// expanding, rotating or bending the picture). Every effect has a speed, whether it reads
// what lies behind it, its effect file, a scale, an area of its own, and the reference to
// the painted mask that says where it applies. Each member stores its own fields and then
// this base's complete record.

#include <memory>

#include "effects/MaskReference.h"
#include "params/FileLink.h"
#include "params/MediaColor.h"
#include "params/MediaQuad.h"
#include "params/ScaledParams.h"
#include "platform/render/D3DXMath.h"
#include "scene/ABObj.h"
#include "scene/ABObjConstructor.h"
#include "scene/ScreenQuads.h"

namespace lumetra {

class DS_ABRender;
class Effect;
class Texture;

class DS_FX_Constructor : public DS_ABObj_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_FX_Constructor, 3)

    DS_FX_Constructor();
    void Fields(FieldVisitor& v) override;

    // A member that draws makes a DS_BrushObj from a copy of itself; the others (not built
    // yet) make the inert stand-in.
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;
    virtual bool DrawsItsKind() const { return false; }

    // ---- run time (on the copy a DS_BrushObj owns)

    // Releases the mask and takes a new identity: a new GUID, no name, the flag set.
    void RenewMaskIdentity();
    // Takes the effect for the effect link from the scene's resource manager (or the class's
    // own library effect when the link's effect cannot run here), then the mask.
    virtual void BindResources(std::shared_ptr<Texture> maskEntry);
    void SetMask(std::shared_ptr<Texture> texture) { maskTexture_ = std::move(texture); }
    const std::shared_ptr<Texture>& MaskTexture() const { return maskTexture_; }
    const std::shared_ptr<Effect>& EffectInstance() const { return effect_; }
    // Moves the speed phase on to time t (seconds on the frame-move clock).
    virtual void AdvanceTime(double t);
    // Sets the effect's parameters and draws through the light; nothing without an effect.
    virtual void RenderEffect(DS_ABRender& /*light*/) {}
    // Whether the runtime object reads what was drawn before it: only with an effect to draw.
    bool ReadsBackground() const { return usesBackground.value != 0 && effect_ != nullptr; }
    // The time the effects are fed: the speed phase, so that speed 0 freezes them.
    float Phase() const { return static_cast<float>(speed.phase); }
    // The effect scale S, with 0 taken as the smallest stored step so nothing divides by 0.
    float EffectScale() const;
    // Writes the effect-area quad from the area's corners (picture pixels; corner 1 top left,
    // 2 bottom left, 3 top right, 4 bottom right): positions as they are, texture coordinates
    // the position over the picture's size (a picture without size counts as 1 × 1).
    void UpdateAreaQuad(const DS_ABRender& light);
    PlacedQuad& AreaQuad() { return areaQuad_; }
    // The own-area sequence: without "uses background", technique "Main" over the effect-area
    // quad; with it, "MainFX" over the picture quad.
    void DrawOwnArea(DS_ABRender& light);

    MediaSpeedParam speed{1.0f, 0.0f, 0};  // each member sets its own value and factor
    MediaParamT<int> usesBackground{0};    // non-zero: the effect reads the scene behind it
    DS_HLSLEffectFile effect;              // each member names its library effect
    UINTSclaleTo<float> scale{0.02f, 0.0f, 50};
    MediaQuad area;                        // corners in picture pixels
    MediaParamTB<int> reserved{0};         // stored and copied; nothing reads it
    MaskReference mask;

protected:
    // Member defaults: the speed's value and factor, the library effect.
    void SetSpeed(unsigned int value, float factor);
    void SetLibraryEffect(uint64_t number);

    // The whole-picture sequence: technique "MainFX" or "Main", "Scale" (a / S, 1 / S),
    // "Mask", "Background", then the picture quad through every pass.
    void DrawWholePicture(DS_ABRender& light);
    // The long-scale sequence's parameters: "Scale" (a / S, 1 / S, S / a, S), "Mask",
    // "Background" and the technique; the member then draws.
    void SetLongScaleParameters(DS_ABRender& light);
    // Picture width over height from the light (1 for a picture without size).
    static float PictureAspect(const DS_ABRender& light);

private:
    void SetSharedTextures(DS_ABRender& light);

    uint64_t ownLibraryEffect_ = 0;  // the effect the class's defaults name
    std::shared_ptr<Texture> maskTexture_;
    std::shared_ptr<Effect> effect_;
    PlacedQuad areaQuad_;
};

// The runtime object of a screen effect: it owns a copy of the description, binds its effect
// and mask when made, and draws and advances it.
class DS_BrushObj final : public DS_ABObj {
public:
    explicit DS_BrushObj(std::unique_ptr<DS_FX_Constructor> description);
    void Draw(DS_ABRender& render) override;
    void Update(double t) override;
    void DeviceReset() override {}
    bool UsesBackground() const override;

    DS_FX_Constructor& Fx() const { return *fx_; }

private:
    DS_FX_Constructor* fx_;  // the description the base owns
};

// A float fed to an effect, with a value that is not finite replaced by `fallback`.
float FiniteOr(float value, float fallback);

// A stored colour that the record holds as an unsigned long.
void ColourULong(FieldVisitor& v, const char* name, MediaColor& colour);

// (x, y) turned about z by `radians`, as a row vector times the rotation.
D3DXVECTOR2 RotatedAboutZ(float x, float y, float radians);

// Degrees to radians with the single-precision pi.
float Radians(float degrees);

// Sets a scaled parameter's factor, offset and value together, so that its result follows.
void Configure(UINTSclaleTo<float>& param, unsigned int value, float factor, float offset);

}  // namespace lumetra
