// The glowing discharge, the lightning, the explosion and the static text drawn headless on
// the software renderer at fixed times, compared with reference images
// (tests/golden/particles/).

#include <gtest/gtest.h>

#include <functional>

#include "GoldenImage.h"
#include "ImageCompare.h"
#include "particles/DischargeFXConstructor.h"
#include "particles/ExplosionConstructor.h"
#include "particles/LightningGN.h"
#include "particles/StaticTextConstructor.h"
#include "scene/LibraryNames.h"
#include "support/ExampleScenes.h"
#include "support/HeadlessPlayer.h"
#include "support/SlideDocuments.h"

namespace lumetra {
namespace {

// Points a file link at an entry of the built resource library by its number instead of a file
// path. Every layer below takes its effect and pictures this way.
void Library(DS_FileLink3& link, uint64_t number) {
    link.path = kResourceLibraryName;
    link.ident = number;
}

// Each test builds one layer, plays it headless and compares the frame it returns with a stored
// reference image. All comparisons use the same two tolerance arguments.
class ShaderLayerRender : public test::HeadlessPlayerTest {
protected:
    // Wraps the one layer in a single-slide document over a background picture of the player's own
    // 320 × 180 size. It plays that document stretched and returns the image at `seconds`.
    Image Show(std::unique_ptr<DS_ABObj_Constructor> layer, float seconds) {
        std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers;
        layers.push_back(std::move(layer));
        // The document takes ownership of the layer, so `layer` is empty after the move.
        const auto document = test::OneSlideDocument(
            test::Bmp(320, 180, 0x203040, 0x203040, 0x102018, 0x102018), std::move(layers));
        HeadlessPlayerTest::Play(document, 320, 180, test::BuiltLibrary(), kPlacementStretch);
        return PlayUntil(seconds);
    }
};

// Eight segments run from (30, 40) to (290, 140), which keeps the discharge inside the 320 × 180
// frame.
TEST_F(ShaderLayerRender, GlowingDischarge) {
    auto d = std::make_unique<DS_DischargeFXConstructor>();
    d->count.value = 8;
    d->size.value = 24;
    d->start.value = {30, 40, 0};
    d->end.value = {290, 140, 0};
    EXPECT_TRUE(MatchesGolden("particles/discharge-glow-1s", Show(std::move(d), 1.0f), 4, 0.5));
}

TEST_F(ShaderLayerRender, Lightning) {
    auto l = std::make_unique<DS_LightningGN>();
    l->start.value = {60, 0, 0};
    l->end.value = {250, 180, 0};
    // The comma operator runs these assignments left to right, the same as separate statements.
    l->glowWidth.value = 22, l->coreWidth.value = 4, l->levels.value = 6;
    // The fixed seed makes the bolt's jitter and forks the same on every run, which a pixel
    // comparison needs.
    l->jitter.SetValue(50), l->seed.value = 7;
    l->branchLength.SetValue(45), l->branchAngle.SetValue(25), l->taper.SetValue(60);
    l->forks1.value = 3, l->forks2.value = 3, l->forks3.value = 2;
    l->growTime.value = 150, l->flickerTime.value = 2000, l->fadeTime.value = 300;
    l->flicker.SetValue(20);
    l->glowColour.colour.value = 0xFFB070;  // blue glow, red in the low byte
    l->coreColour.colour.value = 0xFFFFFF;
    Library(l->effect, DS_LightningGN::kLibraryEffect);
    // All three pictures are given: a lightning layer with fewer than three pictures draws
    // nothing.
    for (uint64_t n : {DS_LightningGN::kLibraryGlowRibbon, DS_LightningGN::kLibraryCoreRibbon,
                       DS_LightningGN::kLibraryEndDot}) {
        DS_ImageFileLink link;
        Library(link, n);
        l->pictures.push_back(link);
    }
    EXPECT_TRUE(MatchesGolden("particles/lightning-bolt-0.5s", Show(std::move(l), 0.5f), 4, 0.5));
}

TEST_F(ShaderLayerRender, Explosion) {
    auto e = std::make_unique<DS_ExplosionConstructor>();
    e->centre.value = {160, 90, 0};
    e->size.value = 160;
    // With no delay set, 1 s falls after the 800 ms growth and inside the 2000 ms burn.
    e->growTime.value = 800, e->burnTime.value = 2000, e->fadeTime.value = 800;
    e->colour.value = 0x2080FF;  // orange
    e->colour2.value = 0x0010C0;
    Library(e->effect, DS_ExplosionConstructor::kLibraryEffect);
    Library(e->picture, DS_ExplosionConstructor::kLibraryRamp);
    Library(e->picture2, DS_ExplosionConstructor::kLibraryNoise);
    // A seeded explosion replays the same offsets whatever the global random state is, so the
    // reference image stays reproducible.
    e->seed.value = 5;
    EXPECT_TRUE(MatchesGolden("particles/explosion-1s", Show(std::move(e), 1.0f), 4, 0.5));
}

TEST_F(ShaderLayerRender, StaticTextInTwoScripts) {
    auto t = std::make_unique<DS_StaticTextConstructor>();
    t->centre.value = {160, 90, 0};
    t->width.value = 300, t->height.value = 120;
    t->horizontalAlignment.value = DS_StaticTextConstructor::kCentre;
    t->verticalAlignment.value = DS_StaticTextConstructor::kMiddle;
    // Latin, Cyrillic and Greek lines in one string check that glyphs of several scripts reach the
    // texture.
    t->text.value = u"Storm over the plain\nГроза над равниной\nΚαταιγίδα";
    t->font.height = 26, t->font.weight = 700, t->font.face = u"Arial";
    t->colour.value = 0xC0FFFF;  // pale yellow
    // The delay stays at its default of 0, so 1 s falls inside the 2000 ms hold after the 400 ms
    // fade-in and the text is captured at full alpha.
    t->fadeIn.value = 400, t->hold.value = 2000, t->fadeOut.value = 400;
    Library(t->effect, DS_StaticTextConstructor::kLibraryEffect);
    EXPECT_TRUE(MatchesGolden("particles/static-text-1s", Show(std::move(t), 1.0f), 4, 0.5));
}

TEST_F(ShaderLayerRender, TheExampleScene) {
    // The discharges (the second slide, fully shown from 12 s) and the explosions with their
    // title (the third, from 23 s).
    HeadlessPlayerTest::Play(test::ExampleDocument("lightning-glow-text"), 320, 200, test::BuiltLibrary());
    // The captures are requested in increasing time order, each one second after its slide is
    // fully shown.
    EXPECT_TRUE(MatchesGolden("particles/example-discharges", PlayUntil(13.0f), 4, 0.5));
    EXPECT_TRUE(MatchesGolden("particles/example-explosions", PlayUntil(24.0f), 4, 0.5));
}

}  // namespace
}  // namespace lumetra
