// The stored forms of the 3D object layers, written here byte by byte as documents hold them:
// butterflies and the clock over the 3D object base record, falling leaves with their narrow
// file names; and cut or malformed records.

#include <gtest/gtest.h>

#include <cmath>

#include "objects3d/ButterflyConstructor.h"
#include "objects3d/ClockConstructor.h"
#include "objects3d/MeshArrayConstructor.h"
#include "support/HandWrittenRecords.h"

namespace lumetra {
namespace {

using test::HandWritten;

template <class T>
std::unique_ptr<T> ReadLayer(const HandWritten& record) {
    return test::ReadWhole<T>(LayerRegistry(), record.Bytes());
}

// The 3D object base record (count 3, size 60, a picture and a mesh), then the view record
// (a rectangle, its fractions, the flag, speed 70) and the layer's name.
void Write3DObjectBase(HandWritten& w) {
    w.Head(u"DS_3D_Obj_Ctrl", 1).U32(3).U32(60);
    w.Link(u"C:\\wings.png", 31).Link(u"C:\\wing.x", 32);
    w.Head(u"DS_ViewObjCtrl", 2).I32(10).I32(200).I32(20).I32(150).I32(0).I32(0);
    w.F32(0.25f).F32(0.75f).F32(0.125f).F32(0.5f).Byte(0).U32(70);
    w.Head(u"DS_ABObj_Constructor", 1).Str(u"garden");
}

void Expect3DObjectBase(const DS_3D_Obj_Ctrl& layer) {
    EXPECT_EQ(layer.count.value, 3u);
    EXPECT_EQ(layer.size.value, 60u);
    EXPECT_EQ(layer.picture.path, u"C:\\wings.png");
    EXPECT_EQ(layer.mesh.ident, 32u);
    EXPECT_EQ(layer.rect.right.value, 200);
    EXPECT_FLOAT_EQ(layer.x1, 0.75f);
    EXPECT_FALSE(layer.flag);
    EXPECT_EQ(layer.speed.value, 70u);
    EXPECT_EQ(layer.name, u"garden");
}

HandWritten Butterflies(int32_t version) {
    HandWritten w;
    w.Head(u"DS_ButterflyConstructor", version);
    w.Link(u"common_res.dll", 106).Link(u"common_res.dll", 168).U32(20).U32(80);
    if (version >= 2) w.F32(0.75f);  // wing scale
    Write3DObjectBase(w);
    return w;
}

TEST(ButterflyRecord, TheWingScaleComesWithVersionTwo) {
    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        auto layer = ReadLayer<DS_ButterflyConstructor>(Butterflies(version));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->bodyPicture.ident, 106u);
        EXPECT_EQ(layer->bodyMesh.ident, 168u);
        EXPECT_EQ(layer->setting1.value, 20u);
        EXPECT_EQ(layer->setting2.value, 80u);
        EXPECT_FLOAT_EQ(layer->wingScale, version >= 2 ? 0.75f : 1.0f);
        Expect3DObjectBase(*layer);
    }
}

HandWritten Clock() {
    HandWritten w;
    w.Head(u"DS_ClockConstructor", 1);
    w.I32(350).I32(650).I32(250).I32(550).I32(500).I32(400);  // edges, then the centre
    w.Link(u"C:\\hands.png", 9);
    Write3DObjectBase(w);
    return w;
}

TEST(ClockRecord, ReadsTheRectangleWithItsCentre) {
    auto layer = ReadLayer<DS_ClockConstructor>(Clock());
    ASSERT_NE(layer, nullptr);
    const MediaRectangle& r = layer->rectangle;
    EXPECT_EQ(r.left.value, 350);
    EXPECT_EQ(r.right.value, 650);
    EXPECT_EQ(r.top.value, 250);
    EXPECT_EQ(r.bottom.value, 550);
    EXPECT_EQ(r.extra1.value, 500);
    EXPECT_EQ(r.extra2.value, 400);
    EXPECT_EQ(layer->handsPicture.path, u"C:\\hands.png");
    Expect3DObjectBase(*layer);
}

TEST(Object3DDefaults, MembersChangeTheBaseDefaults) {
    const DS_ButterflyConstructor butterflies;
    EXPECT_EQ(butterflies.mesh.ident, 69u);  // the wings
    EXPECT_EQ(butterflies.bodyMesh.ident, 68u);
    EXPECT_EQ(butterflies.bodyPicture.ident, 6u);
    EXPECT_EQ(butterflies.size.value, 100u);
    EXPECT_EQ(butterflies.count.value, 1u);
    EXPECT_TRUE(butterflies.flag);

    const DS_ClockConstructor clock;
    EXPECT_EQ(clock.size.value, 400u);
    EXPECT_EQ(clock.picture.ident, 71u);
    EXPECT_EQ(clock.handsPicture.ident, 72u);
    EXPECT_EQ(clock.mesh.ident, 70u);
    // The edges follow from the centre and the width.
    EXPECT_EQ(clock.rectangle.right.value - clock.rectangle.left.value, 400);
    EXPECT_EQ(clock.rectangle.left.value + 200, clock.rectangle.extra1.value);
    EXPECT_EQ(clock.rectangle.bottom.value - 200, clock.rectangle.extra2.value);
}

// Falling leaves: the name, the count, two narrow file names, the stream block, then the
// layer record with the name again.
HandWritten Leaves(uint32_t direction, const std::function<void(HandWritten&)>& meshFile) {
    HandWritten w;
    w.Head(u"DS_3D_in_2D_array_Constructor", 1).Str(u"first name").U32(5);
    meshFile(w);
    w.Narrow("C:\\leaves\\\xE9rable.png");
    w.U32(32).U32(60).U32(10).U32(3).U32(90).U32(direction);
    w.Head(u"DS_ABObj_Constructor", 1).Str(u"leaves");
    return w;
}

TEST(FallingLeavesRecord, ReadsNarrowFileNamesAndTurnsTheStream) {
    struct Case {
        uint32_t direction;
        float alongX, alongY, acrossX, acrossY;
    } const cases[] = {{0, 1, 0, 0, -1}, {90, 0, -1, -1, 0}, {270, 0, 1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        auto layer = ReadLayer<DS_3D_in_2D_array_Constructor>(
            Leaves(c.direction, [](HandWritten& w) { w.Narrow("leaf.x"); }));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->name, u"leaves");  // the second name read is kept
        EXPECT_EQ(layer->count.value, 5u);
        EXPECT_EQ(layer->meshFile, "leaf.x");
        EXPECT_EQ(layer->textureFile, "C:\\leaves\\\xE9rable.png");
        const auto& s = layer->stream;
        EXPECT_EQ(s.size.value, 32u);
        EXPECT_EQ(s.speed.value, 60u);
        EXPECT_EQ(s.drift.value, 10u);
        EXPECT_EQ(s.changeRate.value, 3u);
        EXPECT_EQ(s.spin.value, 90u);
        EXPECT_EQ(s.direction, c.direction);
        EXPECT_NEAR(s.along.x, c.alongX, 1e-6);
        EXPECT_NEAR(s.along.y, c.alongY, 1e-6);
        EXPECT_NEAR(s.across.x, c.acrossX, 1e-6);
        EXPECT_NEAR(s.across.y, c.acrossY, 1e-6);
        // A copy recomputes the vectors as well.
        auto copy = CloneOf(*layer);
        EXPECT_NEAR(copy->stream.along.y, c.alongY, 1e-6);
    }
}

TEST(FallingLeavesRecord, AMarkedWideFileNameIsTakenAndOneItCannotHoldIsRefused) {
    auto layer = ReadLayer<DS_3D_in_2D_array_Constructor>(
        Leaves(0, [](HandWritten& w) { w.Str(u"leaf.x"); }));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->meshFile, "leaf.x");

    const HandWritten wide = Leaves(0, [](HandWritten& w) { w.Str(u"\u53F6.x"); });
    size_t left = 0;
    try {
        test::ReadThrough(LayerRegistry(), wide.Bytes(), left);
        ADD_FAILURE() << "no error";
    } catch (const DocumentError& e) {
        // At the file name's head: after the class name (29 units) and the version, the
        // name (10 units) and the count.
        EXPECT_EQ(e.Offset(), 4u + 2 * 29 + 4 + 4 + 2 * 10 + 4);
    }
}

TEST(Object3DRecords, EveryCutRecordRaisesTheDocumentError) {
    const HandWritten records[] = {Butterflies(2), Clock(),
                                   Leaves(90, [](HandWritten& w) { w.Narrow("leaf.x"); })};
    for (const HandWritten& record : records) {
        test::ExpectEveryCutFails(LayerRegistry(), record.Bytes());
    }
}

}  // namespace
}  // namespace lumetra
