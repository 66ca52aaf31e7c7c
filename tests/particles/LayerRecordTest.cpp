// The stored records of the particle layers built over the sprite and generator bases,
// written here byte by byte as documents hold them: each layer's own fields, then the
// complete records of its bases down to the layer's name.

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <optional>

#include "document/ArchiveVisitors.h"
#include "document/DocumentError.h"
#include "particles/Atmosphere.h"
#include "particles/DischargeFXConstructor.h"
#include "particles/ExplosionConstructor.h"
#include "particles/FishConstructor.h"
#include "particles/LightningGN.h"
#include "particles/StaticSprites.h"
#include "particles/StaticTextConstructor.h"
#include "scene/LibraryNames.h"
#include "show/Registries.h"
#include "support/RecordBytes.h"

namespace lumetra {
namespace {

using test::Bytes;
using test::ReadLayer;

// Record bytes in the archive's encodings.
class Encoder {
public:
    Encoder& Str(const ds_string& s) {
        ds_string copy = s;
        archive_.WriteString(&copy);
        return *this;
    }
    Encoder& I32(int32_t v) {
        archive_.WriteInt(&v);
        return *this;
    }
    Encoder& U32(uint32_t v) {
        archive_.WriteUInt(&v);
        return *this;
    }
    Encoder& F32(float v) {
        archive_.WriteFloat(&v);
        return *this;
    }
    Encoder& Flag(bool v) {
        archive_.WriteBool(&v);
        return *this;
    }
    Encoder& Head(const ds_string& className, int32_t version) { return Str(className).I32(version); }
    Encoder& Link(const ds_string& path, uint64_t ident) {
        Str(path);
        archive_.WriteQword(&ident);
        return *this;
    }
    Encoder& Vec(float x, float y, float z) { return F32(x).F32(y).F32(z); }

    size_t Size() const { return sink_.Size(); }
    Bytes Take() { return sink_.Take(); }

private:
    ByteSink sink_;
    DS_IOF_W<ByteSink> archive_{&sink_};
};

// ---------------------------------------------------------------- the shared sprite record

// A complete "DS_BaseSpriteProp" record of the given version, with its view record and the
// layer's name. Records before version 3 keep the speed here instead of in the view record.
void SpriteRecord(Encoder& e, int32_t version, const ds_string& name) {
    e.Head(u"DS_BaseSpriteProp", version);
    e.Head(u"DS_ViewObjCtrl", version < 3 ? 1 : 2);
    e.I32(100).I32(700).I32(50).I32(450).I32(0).I32(0);  // rectangle
    e.F32(0.25f).F32(0.75f).F32(0.0f).F32(1.0f);          // the same as fractions
    e.Flag(true);
    if (version >= 3) e.U32(60);  // speed
    e.Head(u"DS_ABObj_Constructor", 1).Str(name);
    e.U32(7);                           // count
    if (version < 3) e.U32(60);         // speed
    e.U32(32).U32(20).I32(1).I32(0x336699);  // size, transparency, blend, colour
    e.F32(0.5f).F32(0.1f).F32(0.9f).F32(0.5f).F32(2.0f);  // pulse and scale ranges
    e.Link(u"C:\\pictures\\spark.png", 1370000001).Link(u"", 0);
    e.U32(1).F32(0.0f).U32(4).F32(12.0f).Flag(true);  // count2, rate2, frames, frame rate, sheet
    if (version > 3) e.I32(0);                        // source
    if (version > 4) e.I32(0).I32(1);                 // flips
    if (version > 5) e.I32(1);                        // still
}

void ExpectSprite(const DS_BaseSpriteProp& s, int32_t version, const ds_string& name) {
    EXPECT_EQ(s.name, name);
    EXPECT_EQ(s.rect.right.value, 700);
    EXPECT_FLOAT_EQ(s.x1, 0.75f);
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.speed.value, 60u);
    EXPECT_EQ(s.count.value, 7u);
    EXPECT_EQ(s.size.value, 32u);
    EXPECT_EQ(s.transparency.result, 204);  // 255 - 2.55 × 20
    EXPECT_EQ(s.colour.value, 0x336699u);
    EXPECT_FLOAT_EQ(s.scaleMax, 2.0f);
    EXPECT_EQ(s.picture.path, u"C:\\pictures\\spark.png");
    EXPECT_EQ(s.picture.ident, 1370000001u);
    EXPECT_EQ(s.frames, 4u);
    EXPECT_TRUE(s.sheet);
    EXPECT_EQ(s.flipH.value, version > 4 ? 1 : 0);
    EXPECT_EQ(s.still.value, version > 5 ? 1 : 0);
}

// Reads a layer that must leave nothing over, as class T.
template <class T>
std::unique_ptr<DS_ABObj_Constructor> ReadWhole(const Bytes& bytes, T*& typed) {
    size_t left = 1;
    auto layer = ReadLayer(bytes, left);
    EXPECT_EQ(left, 0u);
    typed = dynamic_cast<T*>(layer.get());
    return layer;
}

Bytes Saved(DS_IOF_Item& item) {
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    item.Save(archive);
    return sink.Take();
}

// ---------------------------------------------------------------- lightning

struct LightningBytes {
    Bytes bytes;
    size_t pictureCountAt = 0;  // where the picture count is stored
};

// "DS_LightningGN" and its twenty parameters, then the complete string generator, textured
// generator, generator and description records. The generator readers do not look at their
// versions; `pictureCount` replaces the stored count in front of the three pictures.
LightningBytes Lightning(int32_t version, std::optional<int32_t> pictureCount = std::nullopt) {
    Encoder e;
    e.Head(u"DS_LightningGN", version);
    e.U32(24).U32(5).U32(250).U32(1234);        // glow width, levels, jitter, seed
    e.U32(60).U32(50).U32(30);                  // branch length, branch angle, taper
    e.U32(3).U32(2).U32(1);                     // forks of three generations
    e.U32(300).U32(400).U32(500);               // grow, fade, flicker times
    e.U32(1000).U32(3000).U32(0).U32(200);      // pause and delay ranges
    e.U32(40).U32(6).I32(1);                    // flicker, core width, vary shape
    e.Head(u"DS_StringGenerator", version);
    e.Vec(100, 200, 0).Vec(900, 500, 0);
    e.Head(u"DS_TexParticleGenerator", version);
    LightningBytes out;
    out.pictureCountAt = e.Size();
    e.I32(pictureCount.value_or(3));
    e.Link(u"C:\\bolt\\glow.png", 11).Link(u"C:\\bolt\\core.png", 12).Link(kResourceLibraryName, 95);
    e.Link(u"C:\\effects\\lightning.fx", 13);
    e.I32(0x4080FF).U32(20);  // glow colour and its transparency
    e.I32(0xFFFFFF).U32(0);   // core colour and its transparency
    e.I32(2);                 // mode
    e.Head(u"DS_ParticleGenerator", version);
    e.Head(u"DS_ABObj_Constructor", version).Str(u"Storm");
    out.bytes = e.Take();
    return out;
}

TEST(LightningRecord, ReadsTheWholeGeneratorChainWhateverItsVersions) {
    for (int32_t version : {1, 4}) {
        SCOPED_TRACE(version);
        DS_LightningGN* l = nullptr;
        const Bytes stored = Lightning(version).bytes;
        auto layer = ReadWhole(stored, l);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->glowWidth.value, 24u);
        EXPECT_EQ(l->levels.value, 5u);
        EXPECT_FLOAT_EQ(l->jitter.result, 1.0f);
        EXPECT_EQ(l->seed.value, 1234u);
        EXPECT_FLOAT_EQ(l->branchLength.result, 0.6f);
        EXPECT_NEAR(l->branchAngle.result, std::numbers::pi / 4, 1e-6);
        EXPECT_FLOAT_EQ(l->taper.result, 0.7f);
        EXPECT_EQ(l->forks1.value, 3u);
        EXPECT_EQ(l->forks3.value, 1u);
        EXPECT_EQ(l->flickerTime.value, 500u);
        EXPECT_EQ(l->pauseMax.value, 3000u);
        EXPECT_EQ(l->delayMax.value, 200u);
        EXPECT_FLOAT_EQ(l->flicker.result, 0.4f);
        EXPECT_EQ(l->coreWidth.value, 6u);
        EXPECT_EQ(l->varyShape.value, 1);
        EXPECT_EQ(l->start.value, (D3DXVECTOR3{100, 200, 0}));
        EXPECT_EQ(l->end.value, (D3DXVECTOR3{900, 500, 0}));
        ASSERT_EQ(l->pictures.size(), 3u);
        EXPECT_EQ(l->pictures[1].path, u"C:\\bolt\\core.png");
        EXPECT_EQ(l->pictures[2].ident, 95u);
        EXPECT_EQ(l->effect.path, u"C:\\effects\\lightning.fx");
        EXPECT_EQ(l->glowColour.Argb(), 0xCCFF8040u);  // alpha from transparency 20
        EXPECT_EQ(l->coreColour.Argb(), 0xFFFFFFFFu);
        EXPECT_EQ(l->mode.value, DS_TexParticleGenerator::kColorDodge);
        EXPECT_EQ(l->name, u"Storm");
        if (version == 1) {
            EXPECT_EQ(Saved(*layer), stored);
        }
    }
}

TEST(LightningRecord, BadPictureCountsAndCutsRaiseTheDocumentError) {
    // A count that is negative or more than the rest of the document could hold is refused
    // where it is stored, before any picture is made.
    for (int32_t count : {-1, -100000, 1000, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        const LightningBytes stored = Lightning(1, count);
        size_t left = 0;
        try {
            ReadLayer(stored.bytes, left);
            ADD_FAILURE() << "read";
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.Offset(), stored.pictureCountAt);
            EXPECT_NE(e.Reason().find("pictures"), std::string::npos) << e.Reason();
        }
    }
    // Cut anywhere (in a parameter, a string, a picture list, a nested record's head), the
    // record raises the error at or before the cut.
    const Bytes whole = Lightning(1).bytes;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        size_t left = 0;
        try {
            ReadLayer(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)), left);
            ADD_FAILURE() << "read a record cut at " << cut;
        } catch (const DocumentError& e) {
            EXPECT_LE(e.Offset(), cut);
        }
    }
}

// ---------------------------------------------------------------- glow and discharge

Bytes Discharge(int32_t spriteVersion) {
    Encoder e;
    e.Head(u"DS_DischargeFXConstructor", 1);
    e.Vec(50, 60, 0).Vec(400, 300, 0);          // start, end
    e.U32(20).I32(0).U32(100).U32(30);          // jaggedness, style, flicker, morph speed
    e.Head(u"DS_GlowEffectCtrl", 1);
    e.I32(0x0099FF).U32(50);                    // glow colour, strength
    e.Head(u"DS_FXParticleSystemCtrl", 1);
    e.Link(kResourceLibraryName, 97);
    SpriteRecord(e, spriteVersion, u"Arc");
    return e.Take();
}

TEST(DischargeRecord, ReadsThroughTheGlowAndEffectRecords) {
    for (int32_t spriteVersion : {2, 6}) {
        SCOPED_TRACE(spriteVersion);
        DS_DischargeFXConstructor* d = nullptr;
        const Bytes stored = Discharge(spriteVersion);
        auto layer = ReadWhole(stored, d);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->start.value, (D3DXVECTOR3{50, 60, 0}));
        EXPECT_EQ(d->end.value, (D3DXVECTOR3{400, 300, 0}));
        EXPECT_FLOAT_EQ(d->jaggedness.result, 0.2f);
        EXPECT_EQ(d->style.value, 0);
        EXPECT_NEAR(d->flickerInterval.result, 0.0f, 1e-6);  // a new image every frame
        EXPECT_FLOAT_EQ(d->morphSpeed.result, 3.0f);
        EXPECT_EQ(d->glowColour.value, 0x0099FFu);
        EXPECT_FLOAT_EQ(d->strength.result, 0.5f);
        EXPECT_EQ(d->effect.path, kResourceLibraryName);
        EXPECT_EQ(d->effect.ident, 97u);
        ExpectSprite(*d, spriteVersion, u"Arc");
        if (spriteVersion == 6) {
            EXPECT_EQ(Saved(*layer), stored);
        }
    }
}

// ---------------------------------------------------------------- explosion and static text

// The "DS_StatBaseFXCtrl" record at its version, down to the sprite record: a centre, from
// version 2 a width and a height, then the field-less base and the effect record.
void StatBaseRecord(Encoder& e, int32_t version, const ds_string& name) {
    e.Head(u"DS_StatBaseFXCtrl", version);
    e.Vec(320, 240, 0);
    if (version >= 2) e.U32(400).U32(80);
    e.Head(u"DS_BaseFXCtrl", 1);
    e.Head(u"DS_FXParticleSystemCtrl", 1);
    e.Link(u"C:\\effects\\text.fx", 77);
    SpriteRecord(e, 6, name);
}

TEST(StatBaseRecord, TheSizesComeFromVersionTwo) {
    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        Encoder e;
        e.Head(u"DS_StaticTextConstructor", 1);
        e.I32(2).I32(1).Str(u"Good morning");            // alignments, text
        e.I32(-24).U32(400).I32(1).Str(u"Georgia");      // font
        e.U32(500).U32(700).U32(2000).U32(1000);         // fade-in, fade-out, hold, delay
        StatBaseRecord(e, version, u"Greeting");
        const Bytes stored = e.Take();
        DS_StaticTextConstructor* t = nullptr;
        auto layer = ReadWhole(stored, t);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->verticalAlignment.value, DS_StaticTextConstructor::kBottom);
        EXPECT_EQ(t->horizontalAlignment.value, DS_StaticTextConstructor::kCentre);
        EXPECT_EQ(t->text.value, u"Good morning");
        EXPECT_EQ(t->font.height, -24);
        EXPECT_EQ(t->font.weight, 400u);
        EXPECT_EQ(t->font.italic, 1);
        EXPECT_EQ(t->font.face, u"Georgia");
        EXPECT_EQ(t->fadeOut.value, 700u);
        EXPECT_EQ(t->delay.value, 1000u);
        EXPECT_EQ(t->centre.value, (D3DXVECTOR3{320, 240, 0}));
        EXPECT_EQ(t->width.value, version >= 2 ? 400u : 0u);
        EXPECT_EQ(t->height.value, version >= 2 ? 80u : 0u);
        EXPECT_EQ(t->effect.ident, 77u);
        ExpectSprite(*t, 6, u"Greeting");
        if (version == 2) {
            EXPECT_EQ(Saved(*layer), stored);
        }
    }
}

TEST(ExplosionRecord, LoadingRecomputesWhatTheValuesDerive) {
    Encoder e;
    e.Head(u"DS_ExplosionConstructor", 1);
    e.U32(40).U32(10).U32(80);           // noise
    e.U32(90).U32(200);                  // drift direction (degrees), drift speed
    e.U32(1000).U32(2000).U32(1000).U32(500).U32(500).U32(99);  // timeline, seed
    e.I32(1).I32(0x0000FF);              // seed mode, second colour
    StatBaseRecord(e, 2, u"Blast");
    const Bytes stored = e.Take();
    DS_ExplosionConstructor* x = nullptr;
    auto layer = ReadWhole(stored, x);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(Saved(*layer), stored);
    auto copy = CloneOf(*x);
    for (const DS_ExplosionConstructor* read : {x, copy.get()}) {
        EXPECT_FLOAT_EQ(read->noise1.result, 0.6f);  // 1 - 0.01 × value
        EXPECT_FLOAT_EQ(read->noise2.result, 0.1f);
        EXPECT_FLOAT_EQ(read->noise3.result, 0.8f);
        EXPECT_FLOAT_EQ(read->driftSpeed.result, 1.0f);
        // Direction 90: the drift runs along y.
        EXPECT_NEAR(read->driftAlong.x, 0, 1e-6);
        EXPECT_NEAR(read->driftAlong.y, 1, 1e-6);
        EXPECT_NEAR(read->driftAcross.x, -1, 1e-6);
        EXPECT_EQ(read->burnTime.value, 2000u);
        EXPECT_EQ(read->seed.value, 99u);
        EXPECT_EQ(read->seedMode.value, 1);
        EXPECT_EQ(read->colour2.value, 0x0000FFu);
        EXPECT_EQ(read->width.value, 400u);
    }
}

// ---------------------------------------------------------------- static objects

TEST(StatObjRecord, TheOldestRecordKeepsTheFlipsBeforeTheSpriteRecord) {
    // A flower over a static object record of version 1 (flips stored in it, its sprite
    // record too old to hold them) and of version 2 (the sprite record holds them).
    struct Case {
        int32_t statVersion, spriteVersion;
        int flipV, flipH;
    } const cases[] = {{1, 4, 1, 0}, {2, 6, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statVersion);
        Encoder e;
        e.Head(u"DS_FlowerConstructor", 1).F32(4.5f);
        e.Head(u"DS_StatObjConstructor", c.statVersion);
        e.I32(380).I32(420).I32(290).I32(310).I32(400).I32(300);  // box, then the centre
        e.U32(30);                                                // rotation
        if (c.statVersion == 1) e.I32(1).I32(0);                  // flips
        SpriteRecord(e, c.spriteVersion, u"Tulip");
        const Bytes stored = e.Take();
        DS_FlowerConstructor* f = nullptr;
        auto layer = ReadWhole(stored, f);
        ASSERT_NE(f, nullptr);
        EXPECT_FLOAT_EQ(f->sway, 4.5f);
        EXPECT_EQ(f->rectangle.left.value, 380);
        EXPECT_EQ(f->rectangle.bottom.value, 310);
        EXPECT_EQ(f->rectangle.extra1.value, 400);  // the centre
        EXPECT_EQ(f->rectangle.extra2.value, 300);
        EXPECT_EQ(f->rotation.value, 30u);
        EXPECT_EQ(f->flipV.value, c.flipV);
        EXPECT_EQ(f->flipH.value, c.flipH);
        EXPECT_EQ(f->name, u"Tulip");
        if (c.statVersion == 2) {
            EXPECT_EQ(Saved(*layer), stored);
        }
    }
}

// ---------------------------------------------------------------- creatures and defaults

TEST(CreatureRecord, AGhostFramesACompleteFishRecord) {
    Encoder e;
    e.Head(u"DS_GhostConstructor", 1);
    e.Head(u"DS_FishConstructor", 1).F32(30.0f).F32(20.0f);
    SpriteRecord(e, 3, u"Spirits");
    const Bytes stored = e.Take();
    DS_GhostConstructor* g = nullptr;
    auto layer = ReadWhole(stored, g);
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->maxSpeedX, 30.0f);
    EXPECT_FLOAT_EQ(g->maxSpeedY, 20.0f);
    ExpectSprite(*g, 3, u"Spirits");
}

TEST(CreatureRecord, EachLayerReadsItsOwnFieldsThenItsBasesAndWritesThemBack) {
    // Each record as documents hold it: the class's own fields, then the complete records of
    // its bases; read, checked, and written back byte for byte.
    struct Case {
        const char* what;
        std::function<void(Encoder&)> write;
        std::function<void(DS_ABObj_Constructor&)> check;
    } const cases[] = {
        {"bird",
         [](Encoder& e) {
             e.Head(u"DS_BirdConstructor", 1);
             e.Head(u"DS_FishConstructor", 1).F32(120.0f).F32(-5.0f);
         },
         [](DS_ABObj_Constructor& layer) {
             auto& bird = dynamic_cast<DS_BirdConstructor&>(layer);
             EXPECT_FLOAT_EQ(bird.maxSpeedX, 120.0f);
             EXPECT_FLOAT_EQ(bird.maxSpeedY, -5.0f);
         }},
        {"discharge",
         [](Encoder& e) {
             e.Head(u"DS_DischargeConstructor", 1);
             e.Head(u"DS_StatObjConstructor", 2).I32(1).I32(2).I32(3).I32(4).I32(-50).I32(60);
             e.U32(270);
         },
         [](DS_ABObj_Constructor& layer) {
             auto& discharge = dynamic_cast<DS_DischargeConstructor&>(layer);
             EXPECT_EQ(discharge.rectangle.extra1.value, -50);
             EXPECT_EQ(discharge.rectangle.extra2.value, 60);
             EXPECT_EQ(discharge.rotation.value, 270u);
         }},
        {"grass",
         [](Encoder& e) { e.Head(u"DS_GrassConstructor", 1).F32(7.5f); },
         [](DS_ABObj_Constructor& layer) {
             EXPECT_FLOAT_EQ(dynamic_cast<DS_GrassConstructor&>(layer).sway, 7.5f);
         }},
        {"fog",
         [](Encoder& e) { e.Head(u"DS_FogConstructor", 1).F32(12.0f).F32(3.0f); },
         [](DS_ABObj_Constructor& layer) {
             auto& fog = dynamic_cast<DS_FogConstructor&>(layer);
             EXPECT_FLOAT_EQ(fog.maxSpeedX, 12.0f);
             EXPECT_FLOAT_EQ(fog.maxSpeedY, 3.0f);
             EXPECT_FLOAT_EQ(fog.pulseMin, 0.1f);  // the sprite record's, over fog's default
         }},
        {"lightning",
         [](Encoder& e) { e.Head(u"DS_LightingConstructor", 1); },
         [](DS_ABObj_Constructor& layer) {
             EXPECT_EQ(dynamic_cast<DS_LightingConstructor&>(layer).blend.value, 1);
         }},
        {"god rays",
         [](Encoder& e) { e.Head(u"DS_GodRayConstructor", 1).U32(100); },
         [](DS_ABObj_Constructor& layer) {
             EXPECT_EQ(dynamic_cast<DS_GodRayConstructor&>(layer).tilt.value, 100u);
         }},
        {"sparkles",
         [](Encoder& e) { e.Head(u"DS_SparkleConstructor", 1); },
         [](DS_ABObj_Constructor& layer) { EXPECT_NE(dynamic_cast<DS_SparkleConstructor*>(&layer), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Encoder e;
        c.write(e);
        SpriteRecord(e, 6, u"Layer");
        const Bytes stored = e.Take();
        DS_BaseSpriteProp* sprite = nullptr;
        auto layer = ReadWhole(stored, sprite);
        ASSERT_NE(sprite, nullptr);
        c.check(*layer);
        ExpectSprite(*sprite, 6, u"Layer");
        EXPECT_EQ(Saved(*layer), stored);
    }
}

TEST(LayerDefaults, LayersStartFromTheirOwnDefaults) {
    // What a JSON form that leaves these fields out gets.
    DS_GhostConstructor ghost;
    EXPECT_FLOAT_EQ(ghost.maxSpeedX, 50.0f);
    EXPECT_FLOAT_EQ(ghost.maxSpeedY, 50.0f);
    EXPECT_FLOAT_EQ(ghost.pulseRate, 0.66f);
    EXPECT_EQ(ghost.transparency.result, 127);  // transparency 50
    EXPECT_FLOAT_EQ(ghost.scaleMin, 1.0f);
    DS_FogConstructor fog;
    EXPECT_FLOAT_EQ(fog.pulseMin, 0.2f);
    EXPECT_EQ(fog.transparency.value, 50u);
    DS_LightingConstructor lightning;
    EXPECT_EQ(lightning.blend.value, 1);
    EXPECT_TRUE(lightning.flag);
    EXPECT_TRUE(DS_SparkleConstructor().flag);
    EXPECT_EQ(DS_GodRayConstructor().tilt.value, 80u);
    DS_DischargeFXConstructor discharge;
    EXPECT_EQ(discharge.size.value, 50u);
    EXPECT_EQ(discharge.colour.value, 0xFFFFCCu);
    EXPECT_EQ(discharge.glowColour.value, 0xFF9900u);
    EXPECT_EQ(discharge.effect.path, kResourceLibraryName);
    EXPECT_EQ(discharge.effect.ident, 97u);
    EXPECT_FLOAT_EQ(discharge.flickerInterval.result, 0.0f);
    DS_ExplosionConstructor explosion;
    EXPECT_EQ(explosion.size.value, 250u);
    EXPECT_EQ(explosion.speed.value, 100u);
    EXPECT_FLOAT_EQ(explosion.noise1.result, 0.79f);
    EXPECT_EQ(DS_StaticTextConstructor().colour.value, 0x0000FFu);
}

TEST(LayerRecord, BasesAreNotLayersByThemselves) {
    for (const char16_t* base : {u"DS_FXParticleSystemCtrl", u"DS_BaseFXCtrl", u"DS_StatBaseFXCtrl",
                                 u"DS_GlowEffectCtrl", u"DS_ParticleGenerator",
                                 u"DS_TexParticleGenerator", u"DS_StringGenerator"}) {
        EXPECT_EQ(LayerRegistry().New(base), nullptr) << Utf16ToUtf8(base);
    }
}

}  // namespace
}  // namespace lumetra
