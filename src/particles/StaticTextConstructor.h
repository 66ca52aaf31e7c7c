#pragma once
// A text in a font, rendered into a picture of its own and shown at the layer's centre with
// fade-in, hold and fade-out on a repeating millisecond timeline.

#include <memory>

#include "params/FontMediaParam.h"
#include "particles/FXParticleSystemCtrl.h"

namespace lumetra {

class DS_StaticTextConstructor : public DS_StatBaseFXCtrl {
public:
    LUMETRA_STORED_CLASS(DS_StaticTextConstructor, 1)

    enum VerticalAlignment : int { kTop = 0, kMiddle = 1, kBottom = 2 };
    enum HorizontalAlignment : int { kLeft = 0, kCentre = 1, kRight = 2 };

    // The library's text effect.
    static constexpr uint64_t kLibraryEffect = 109;
    // The text's picture is at most this many pixels a side; a larger text target is drawn
    // smaller into it (font and all) and shown at its full size.
    static constexpr uint32_t kMaxTextSide = 4096;

    DS_StaticTextConstructor();
    void Fields(FieldVisitor& v) override;

    uint64_t OwnEffect() const override { return kLibraryEffect; }
    void ResetHook() override { clock = 0; }
    // The effect, the draw flags, the font, and the text drawn into its picture.
    void PrepareEffect() override;
    void UpdateParticle(Particle& p) override;
    bool SetEffectParams(DS_ABRender& render) override;
    // The text's alpha for the clock (restarting the clock after the fade-out).
    void StepTimeline(float milliseconds);

    MediaParamT<int> verticalAlignment{kTop};
    MediaParamT<int> horizontalAlignment{kLeft};
    MediaParamT<ds_string> text;
    FontMediaParam font;
    MediaParamT<unsigned int> fadeIn{0};  // the timeline, in milliseconds
    MediaParamT<unsigned int> fadeOut{0};
    MediaParamT<unsigned int> hold{0};
    MediaParamT<unsigned int> delay{0};

    // Not stored: the run-time state.
    ds_string guid;            // names the font in the resource manager
    uint32_t drawFlags = 0;    // from the alignments
    float clock = 0;           // milliseconds into the timeline
    float textAlpha = 1;
    std::shared_ptr<Texture> textTexture;  // the text, white with its coverage as alpha
};

}  // namespace lumetra
