/*
 * Checks how scene parameters are written to and read back from a byte archive. Stored hands a
 * parameter to Param with a writer over a byte sink and returns the bytes. Load hands a parameter
 * of the same kind to Param with a reader over a buffer of those bytes. The tests compare stored
 * sizes and round-trip values. They use a Counter attached to a parameter to tell a value put in
 * directly from one set in a way that notifies.
 */
#include <gtest/gtest.h>

#include "document/ArchiveVisitors.h"
#include "scene/StoredParams.h"

namespace lumetra {
namespace {

using Bytes = std::vector<uint8_t>;

template <class P>
Bytes Stored(P& p) {
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    ArchiveWriter writer(archive);
    Param(writer, "p", p);
    return sink.Take();
}

template <class P>
void Load(const Bytes& bytes, P& p) {
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> archive(&buffer);
    ArchiveReader reader(archive);
    Param(reader, "p", p);
    // The read must use up exactly the bytes written, so a writer and a reader that disagree on a
    // field's size fail here and do not go on to misread later fields.
    EXPECT_EQ(buffer.Remaining(), 0u);
}

// Counts the notifications a parameter sends.
struct Counter : MediaControl {
    int calls = 0;
    void OnChange(MediaControl*) override { ++calls; }
};

TEST(StoredParams, SizesOfTheCompositeValues) {
    MediaRectangle rect;
    MediaQuad quad;
    FontMediaParam font;
    ColourAlpha colour;
    MediaParamTB<tagPOINT> point;
    MediaParamT<D3DXVECTOR3> vector;
    EXPECT_EQ(Stored(rect).size(), 24u);
    EXPECT_EQ(Stored(quad).size(), 48u);
    EXPECT_EQ(Stored(font).size(), 12u + 4 + 2 * 5);  // "Arial"
    EXPECT_EQ(Stored(colour).size(), 8u);
    EXPECT_EQ(Stored(point).size(), 8u);
    EXPECT_EQ(Stored(vector).size(), 12u);
}

TEST(StoredParams, PlainValuesAreReadStraightScaledOnesThroughSetValue) {
    MediaRectangle rect;
    rect.left.value = 480;
    rect.bottom.value = -3;
    rect.extra2.value = 9;
    MediaRectangle rectBack;
    Counter leftWatcher;
    rectBack.left.Attach(&leftWatcher);
    Load(Stored(rect), rectBack);
    EXPECT_EQ(rectBack.left.value, 480);
    EXPECT_EQ(rectBack.bottom.value, -3);
    EXPECT_EQ(rectBack.extra2.value, 9);
    EXPECT_EQ(leftWatcher.calls, 0);  // straight into the value, nobody told
    rectBack.left.Remove(&leftWatcher);

    ColourAlpha colour;
    colour.colour.value = 0x00112233;
    colour.transparency.value = 100;
    ColourAlpha colourBack;
    Counter watcher;
    colourBack.transparency.Attach(&watcher);
    Load(Stored(colour), colourBack);
    EXPECT_EQ(colourBack.colour.value, 0x00112233u);
    EXPECT_EQ(colourBack.Alpha(), 0);  // result recomputed
    // Transparency, unlike the rectangle's fields, is loaded in a way that sends exactly one
    // notification to its watcher.
    EXPECT_EQ(watcher.calls, 1);
    colourBack.transparency.Remove(&watcher);

    FontMediaParam font;
    font.height = -12;
    font.face = u"Liberation Sans";
    FontMediaParam fontBack;
    Load(Stored(font), fontBack);
    EXPECT_EQ(fontBack.height, -12);
    EXPECT_EQ(fontBack.face, u"Liberation Sans");
}

TEST(StoredParams, FileLinksAreCopiedWithoutNotifying) {
    DS_ImageFileLink link;
    link.path = u"common_res.dll";
    link.ident = 6;
    DS_ImageFileLink back;
    Counter watcher;
    back.Attach(&watcher);
    const Bytes bytes = Stored(link);
    // The 28 matches the 14 two-byte characters of the path.
    EXPECT_EQ(bytes.size(), 4u + 28 + 8);
    Load(bytes, back);
    EXPECT_EQ(back.path, u"common_res.dll");
    EXPECT_EQ(back.ident, 6u);
    EXPECT_EQ(watcher.calls, 0);
    back.Remove(&watcher);
}

}  // namespace
}  // namespace lumetra
