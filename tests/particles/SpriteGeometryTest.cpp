// The sprite array of the particle layers: quads, indices, the vertex rewrite, strip
// animation, animated pictures, count changes and the counts documents may hold.

#include <gtest/gtest.h>

#include <cstring>

#include "support/Pictures.h"
#include "ParticleSupport.h"
#include "lights/Light2D.h"
#include "scene/DocResManager.h"
#include "scene/TextureFactory.h"

namespace lumetra {
namespace {

// A layer whose particles stay where the test puts them.
class StillLayer : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(StillLayer, 6)
    void Spawn(Particle& p) override { ++spawned, p.position = {100, 50, 0}; }
    // Counts the calls to Spawn, so a test can tell how many particles were created rather than
    // only how many are kept.
    int spawned = 0;
};

// Seeds the random generator with 7 and supplies Make and Vertices for reading back the sprite
// array.
class SpriteArray : public test::ParticleFixture {};

template <class I>
std::vector<uint32_t> Indices(const IndexBuffer& buffer) {
    // The element count is the byte length divided by the element size; any trailing bytes that do
    // not fill an element are dropped.
    std::vector<uint32_t> out(buffer.Length() / sizeof(I));
    const auto* data = reinterpret_cast<const I*>(buffer.Data());
    for (size_t i = 0; i < out.size(); ++i) out[i] = data[i];
    return out;
}

TEST_F(SpriteArray, QuadsAndIndicesForSmallAndLargeCounts) {
    StillLayer layer;
    layer.count.value = 3;
    auto object = Make(layer);
    // Three quads give 3 × 4 = 12 vertices and 3 × 2 = 6 triangles.
    EXPECT_EQ(object->vertexCount, 12u);
    EXPECT_EQ(object->indexedPrimitiveCount, 6u);
    EXPECT_EQ(object->primitiveType, D3DPT_TRIANGLELIST);
    ASSERT_NE(object->indexBuffer, nullptr);
    EXPECT_EQ(object->indexBuffer->Format(), D3DFMT_INDEX16);
    // Quad k uses vertices 4k to 4k+3 as the triangles (4k, 4k+1, 4k+2) and (4k+2, 4k+1, 4k+3).
    EXPECT_EQ(Indices<uint16_t>(*object->indexBuffer),
              (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11}));

    // Past 16,384 quads 16-bit indices would wrap: the array takes 32-bit ones.
    struct Case {
        // `count` is what the document asks for and `quads` is what the array makes. The last case
        // is clamped to kMaxSpriteQuads.
        uint32_t count, quads;
        D3DFORMAT format;
    } const cases[] = {{16384, 16384, D3DFMT_INDEX16},
                       {16385, 16385, D3DFMT_INDEX32},
                       {100000, 100000, D3DFMT_INDEX32},
                       {4000000000u, kMaxSpriteQuads, D3DFMT_INDEX32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        StillLayer big;
        big.count.value = c.count;
        auto array = Make(big);
        ASSERT_NE(array->indexBuffer, nullptr);
        EXPECT_EQ(array->vertexCount, 4 * c.quads);
        EXPECT_EQ(array->particles.size(), c.quads);
        EXPECT_EQ(array->indexBuffer->Format(), c.format);
        // The element width is chosen from the format the buffer reports, so the read matches what
        // was written.
        const auto last = c.format == D3DFMT_INDEX16 ? Indices<uint16_t>(*array->indexBuffer)
                                                     : Indices<uint32_t>(*array->indexBuffer);
        ASSERT_EQ(last.size(), 6u * c.quads);
        // The last index is 4 × quads − 1. For 16,384 quads that is 65,535, which still fits 16
        // bits; for 16,385 it is 65,539, which does not.
        EXPECT_EQ(last.back(), 4 * c.quads - 1);
    }
}

TEST_F(SpriteArray, VertexLayoutAndFlips) {
    struct Case {
        int flipH, flipV;
        float uLeft, uRight, vTop, vBottom;
    } const cases[] = {{0, 0, 0, 1, 0, 1}, {1, 0, 1, 0, 0, 1}, {0, 1, 0, 1, 1, 0}};
    for (const auto& c : cases) {
        // Gives each case a distinct trace number: 0, 1 for a vertical flip, 2 for a horizontal
        // one.
        SCOPED_TRACE(c.flipH * 2 + c.flipV);
        StillLayer layer;
        layer.flipH.value = c.flipH;
        layer.flipV.value = c.flipV;
        layer.colour.value = 0x0000FF;  // red
        auto object = Make(layer);
        Particle& p = object->particles[0];
        // Half sizes of 10 around the spawn point (100, 50) put the corners at x 90 and 110 and y
        // 40 and 60.
        p.halfWidth = 10;
        p.halfHeight = 10;
        // The colour has to be applied to the particle before Rebuild writes it into the vertices.
        object->Controller().Colour(p);
        object->Rebuild();
        const auto v = Vertices(*object);
        ASSERT_EQ(v.size(), 4u);
        // The corners are written in the order left-bottom, left-top, right-bottom, right-top,
        // with y 60 paired with vBottom. A horizontal flip swaps the u values and a vertical flip
        // swaps the v values.
        const float expected[4][4] = {{90, 60, c.uLeft, c.vBottom},
                                      {90, 40, c.uLeft, c.vTop},
                                      {110, 60, c.uRight, c.vBottom},
                                      {110, 40, c.uRight, c.vTop}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
            EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
            EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
            EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
            // The document colour 0x0000FF, red in its low byte, becomes the ARGB vertex colour
            // 0xFFFF0000 with full alpha.
            EXPECT_EQ(v[i].colour, 0xFFFF0000u) << i;
        }
    }
}

TEST_F(SpriteArray, SheetAdvancesAtMostOneCellARebuildAndRestartsWithTheClock) {
    StillLayer layer;
    layer.sheet = true;
    layer.frames = 4;
    layer.frameRate = 10;
    layer.count.value = 2;
    auto object = Make(layer);
    auto& c = object->Controller();
    // Vertex 1 is the first particle's left-top corner, so its u is the left edge of the current
    // cell. Vertex 5 is the same corner of the second particle.
    const auto uLeft = [&] { return Vertices(*object)[1].u; };
    const auto both = [&] { return Vertices(*object)[5].u; };
    // 0.05 s is less than one frame period of 1 ÷ frameRate = 0.1 s.
    c.time = 0.05f;
    object->Rebuild();
    EXPECT_FLOAT_EQ(uLeft(), 0.0f);  // not yet 0.1 s
    c.time = 0.5f;                   // far past one period: still one cell
    object->Rebuild();
    // Cell 1 of 4 spans u 0.25 to 0.5, a width of 1 ÷ frames.
    EXPECT_FLOAT_EQ(uLeft(), 0.25f);
    EXPECT_FLOAT_EQ(Vertices(*object)[2].u, 0.5f);
    EXPECT_FLOAT_EQ(both(), 0.25f);  // every particle shows the same cell
    c.time = 0.3f;  // the clock went back: the sheet clock restarts without a change
    object->Rebuild();
    EXPECT_FLOAT_EQ(object->sheetClock, 0.0f);
    EXPECT_FLOAT_EQ(uLeft(), 0.25f);
    // Four steps of 0.2 s each advance exactly one cell. From cell 1 this visits 2, 3, 0 and 1, so
    // the strip ends where it started.
    for (int i = 0; i < 4; ++i) {
        c.time += 0.2f;
        object->Rebuild();
    }
    EXPECT_FLOAT_EQ(uLeft(), 0.25f);  // round the strip: 2, 3, 0, 1

    // A strip of 0 frames (a broken document) shows the whole picture and never divides by 0.
    layer.frames = 0;
    // A new array is made from the same layer, now with 0 frames.
    auto broken = Make(layer);
    broken->Controller().time = 1;
    broken->Rebuild();
    // The right edge at u 1.0 means the whole picture is shown.
    EXPECT_FLOAT_EQ(Vertices(*broken)[2].u, 1.0f);
}

TEST_F(SpriteArray, CountChangesKeepTheListAndDrawTheFirstOnes) {
    StillLayer layer;
    layer.count.value = 5;
    auto object = Make(layer);
    auto& c = static_cast<StillLayer&>(object->Controller());
    EXPECT_EQ(c.spawned, 5);
    // Raising the count spawns only the three extra particles, for a total of 8.
    c.count.SetValue(8);
    EXPECT_EQ(c.spawned, 8);
    EXPECT_EQ(object->particles.size(), 8u);
    c.count.SetValue(5);
    EXPECT_EQ(object->particles.size(), 8u);
    // The list keeps all 8 particles, but 20 vertices = 5 × 4 means only the first five are drawn.
    EXPECT_EQ(object->vertexCount, 20u);
    object->Update(0.1f);
    EXPECT_EQ(Vertices(*object).size(), 20u);

    // 0 leaves the buffers as they were and nothing is drawn.
    c.count.SetValue(0);
    EXPECT_EQ(object->vertexCount, 20u);
    // Draw takes a light bound to the scene.
    DS_2D_Light light;
    light.SetScene(&test.scene);
    // Clearing the recorded calls here means the counts below include only these draws. The count
    // at the end covers both arrays' draws.
    device.ClearCalls();
    object->Draw(light);
    EXPECT_EQ(device.Count("DrawIndexedPrimitive"), 0u);

    // A layer made with count 0 has no buffers and draws nothing.
    StillLayer empty;
    empty.count.value = 0;
    auto none = Make(empty);
    EXPECT_EQ(none->vertexBuffer, nullptr);
    EXPECT_TRUE(none->particles.empty());
    none->Update(0.1f);
    none->Draw(light);
    EXPECT_EQ(device.Count("DrawIndexedPrimitive"), 0u);
}

TEST_F(SpriteArray, StillDrawsFromItsFirstFrameAndRewritesOnlyWhenThePictureFrameChanges) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated picture" : "one-frame picture");
        StillLayer layer;
        layer.still.value = 1;
        auto object = Make(layer);
        if (animated) {
            // Two frames of 0.5 s each make the picture animated. Null textures are enough for the
            // frame timing.
            object->delays = {0.5f, 0.5f};
            object->frames = {nullptr, nullptr};
        }
        auto& p = object->particles[0];
        // With half size 1, the left-top corner of the particle at x 100 sits at 99.
        p.halfWidth = p.halfHeight = 1;
        object->Update(0.1f);
        EXPECT_FLOAT_EQ(Vertices(*object)[1].x, 99.0f);  // written on the first frame
        // The particle is moved after the first write to see whether its vertices are rewritten.
        p.position.x = 200;
        object->Update(0.3f);
        object->Update(0.5f);
        EXPECT_FLOAT_EQ(Vertices(*object)[1].x, 99.0f);  // moved, not rewritten
        object->Update(0.6f);  // 0.6 - 0 > 0.5: an animated picture's frame changes
        // A rewrite shows the moved corner at 200 − 1 = 199.
        EXPECT_FLOAT_EQ(Vertices(*object)[1].x, animated ? 199.0f : 99.0f);
    }
}

TEST_F(SpriteArray, DrawsWithOneIndexedDrawAndTheBlendOfItsMode) {
    struct Case {
        int blend;
        bool second;
        int draws;
        DWORD firstBlend;
    } const cases[] = {{0, false, 1, D3DBLEND_INVSRCALPHA},
                       {1, false, 1, D3DBLEND_ONE},
                       {1, true, 2, D3DBLEND_INVSRCALPHA}};
    DS_2D_Light light;
    light.SetScene(&test.scene);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blend * 2 + c.second);
        StillLayer layer;
        layer.count.value = 4;
        layer.blend.value = c.blend;
        auto object = Make(layer);
        // A second texture makes the array draw twice.
        if (c.second)
            object->secondLayer =
                device.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        device.ClearCalls();
        object->Draw(light);
        EXPECT_EQ(device.Count("DrawIndexedPrimitive"), size_t(c.draws));
        DWORD blend = 0;
        // The loop records the last DESTBLEND set before the first indexed draw, which is the
        // blend that draw used.
        for (const auto& call : device.Calls()) {
            if (call.name == "DrawIndexedPrimitive") {
                // The arguments are: triangle list, base vertex 0, minimum index 0, 16 vertices (4
                // quads × 4), start index 0 and 8 triangles.
                EXPECT_EQ(call.args, (std::vector<double>{D3DPT_TRIANGLELIST, 0, 0, 16, 0, 8}));
                break;
            }
            if (call.name == "SetRenderState" && call.args[0] == double(D3DRS_DESTBLEND))
                blend = DWORD(call.args[1]);
        }
        EXPECT_EQ(blend, c.firstBlend);
        DWORD value = 0;
        // Whatever mode it drew with, Draw leaves alpha blending off and the destination blend at
        // INVSRCALPHA.
        device.GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
        EXPECT_EQ(value, FALSE);
        device.GetRenderState(D3DRS_DESTBLEND, &value);
        EXPECT_EQ(value, DWORD(D3DBLEND_INVSRCALPHA));
    }
}

TEST_F(SpriteArray, PicturesFromTheDocumentTheLibraryOrLegacyFrames) {
    test::TempLibrary dir("particles");
    // Library entry 110 holds an 8 × 16 picture.
    dir.Put("DDS", 110, test::PictureResource({test::Bmp(8, 16, 0xFF0000)}));
    ResourceLibrary library(dir.Dir());
    TextureFactory textures(device, library);
    DS_DocResManager resources;
    resources.LoadStored(device, textures, library);
    // This is cleared at the end of the test so the scene keeps no pointer to the local manager
    // after the manager is destroyed.
    test.scene.resources = &resources;

    // From the library by number: the picture's proportions shape the sprites.
    StillLayer fromLibrary;
    fromLibrary.source = 1;
    fromLibrary.picture.ident = 110;
    // Size 40 sets the height, giving a half height of 20. The width follows the picture's 8 : 16
    // proportion, giving a half width of 10.
    fromLibrary.size.value = 40;
    auto a = Make(fromLibrary);
    EXPECT_EQ(a->frames.size(), 1u);
    EXPECT_FLOAT_EQ(a->particles[0].halfHeight, 20.0f);
    EXPECT_FLOAT_EQ(a->particles[0].halfWidth, 10.0f);

    // A missing picture: the layer plays, its sprites untextured.
    StillLayer missing;
    missing.picture.path = u"C:\\gone.png";
    auto b = Make(missing);
    EXPECT_TRUE(b->frames.empty());
    b->Update(0.5f);
    EXPECT_EQ(b->CurrentTexture(), nullptr);

    // A version-1 record's inline frames become an animated picture of the document.
    StillLayer legacy;
    // Making the object moves these inline frames into a picture of the document. The test then
    // checks that the inline list is empty and the picture link is set.
    legacy.legacyFrames.resize(2);
    legacy.legacyFrames[0].bytes = test::Bmp(4, 4, 0x00FF00);
    legacy.legacyFrames[1].bytes = test::Bmp(4, 4, 0x0000FF);
    legacy.legacyDelays = {0.25f, 0.25f};
    auto c = Make(legacy);
    EXPECT_EQ(c->frames.size(), 2u);
    EXPECT_EQ(c->delays.size(), 2u);
    EXPECT_TRUE(legacy.legacyFrames.empty());
    EXPECT_FALSE(legacy.picture.path.empty() && legacy.picture.ident == 0);
    c->Update(0.1f);
    // At 0.3 s more than the first 0.25 s delay has passed, so the picture is on frame 1.
    c->Update(0.3f);
    EXPECT_EQ(c->currentFrame, 1u);
    test.scene.resources = nullptr;
}

TEST(SpriteFrame, WorldFollowsTheParent) {
    DS_Frame parent, child;
    parent.children.push_back(&child);
    // These are D3DX translation matrices, so the offset is stored in the _41 and _42 row.
    D3DXMatrixTranslation(&parent.local, 10, 0, 0);
    D3DXMatrixTranslation(&child.local, 0, 5, 0);
    // Updating from the root with no parent world composes the child's local translation with the
    // parent's world, giving (10, 5).
    parent.UpdateWorld(nullptr);
    EXPECT_FLOAT_EQ(child.world._41, 10.0f);
    EXPECT_FLOAT_EQ(child.world._42, 5.0f);
}

}  // namespace
}  // namespace lumetra
