/*
 * Round-trips scene documents and single stored records through the archive writer and reader.
 * WriteRecord and ReadRecord frame one item under its class name and a chosen version, so tests
 * can compare sizes and fields version by version. SampleDocument gives the whole-document tests
 * two slides, a sound file and one stored image. The tests check equal read-back and identical
 * rewritten bytes, DocumentError on empty, cut or misnamed input, defaults kept by older versions,
 * clones that copy values but not controls, and zero frames.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "document/ArchiveVisitors.h"
#include "lights/Light2D.h"
#include "scene/ABObj.h"
#include "scene/BaseSpriteProp.h"
#include "show/Document.h"
#include "show/Registries.h"

namespace lumetra {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes one record of `item` in the given version through its field list.
Bytes WriteRecord(DS_IOF_Item& item, int32_t version) {
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    ArchiveWriter writer(archive);
    writer.Record(nullptr, item.ClassName(), version, [&](auto& v) { item.Fields(v); });
    return sink.Take();
}

// Reads one record into `item`; returns the bytes left over.
size_t ReadRecord(const Bytes& bytes, DS_IOF_Item& item) {
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> archive(&buffer);
    ArchiveReader reader(archive);
    reader.Item(nullptr, item);
    // 0 means the read consumed exactly one record.
    return buffer.Remaining();
}

// A concrete sprite layer, standing in for the particle layers that derive from the base
// (stored under the base's name and version, so its records are the base's own).
class TestSprite : public DS_BaseSpriteProp {
public:
    LUMETRA_STORED_CLASS(DS_BaseSpriteProp, 6)
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext&) override { return nullptr; }
};

// Gives the two slides different fade-ins, names and picture idents, so reading them back swapped
// or merged would show. The stored image shares slide 0's path and ident.
SceneDocument SampleDocument() {
    SceneDocument doc;
    for (int i = 0; i < 2; ++i) {
        auto slide = std::make_shared<DS_SlideContainer>();
        slide->fadeIn.value = 2 + i;
        slide->hold.value = 5;
        slide->reserved.value = -7;
        // Gives "Slide 0" and "Slide 1".
        slide->name.value = u"Slide " + ds_string(1, char16_t(u'0' + i));
        slide->light = std::make_shared<DS_2D_Light>();
        slide->light->picture.path = u"C:\\p\\lake.png";
        slide->light->picture.ident = 1370000000 + i;
        slide->light->camera.drift.value = 1;
        slide->light->camera.zoom.SetValue(150);
        doc.root->slides.push_back(slide);
    }
    auto audio = std::make_shared<DS_AudioFile>();
    audio->title = u"Theme";
    audio->file = {{1, 2, 3}, u"C:\\m\\theme.mp3"};
    doc.root->audioFiles.push_back(audio);
    doc.resources->storedImages.push_back(
        {{u"C:\\p\\lake.png", 1370000000}, {{0, u"", {0x89, 'P', 'N', 'G'}, u"C:\\p\\lake.png"}}});
    return doc;
}

TEST(Document, NewestVersionRoundTripsToEqualItemsAndBytes) {
    SceneDocument doc = SampleDocument();
    const Bytes bytes = WriteDocument(doc);
    SceneDocument back = ReadDocument(bytes);
    ASSERT_EQ(back.root->slides.size(), 2u);
    const auto& slide = *back.root->slides[1];
    // Slide 1's fade-in was written as 2 + 1.
    EXPECT_EQ(slide.fadeIn.value, 3u);
    // fadeOut is never set, so 1 is the value the slide started with.
    EXPECT_EQ(slide.fadeOut.value, 1u);
    EXPECT_EQ(slide.hold.value, 5u);
    EXPECT_EQ(slide.reserved.value, -7);
    EXPECT_EQ(slide.name.value, u"Slide 1");
    EXPECT_EQ(slide.light->picture.ident, 1370000001u);
    EXPECT_EQ(slide.light->camera.drift.value, 1);
    EXPECT_FLOAT_EQ(slide.light->camera.zoom.result, 1.5f);  // stored with SetValue
    EXPECT_FLOAT_EQ(slide.light->camera.speed.result, 1.0f);
    EXPECT_EQ(back.root->audioFiles[0]->file, doc.root->audioFiles[0]->file);
    EXPECT_EQ(back.resources->storedImages, doc.resources->storedImages);
    // Rewriting the read document gives identical bytes, so reading neither drops nor changes a
    // stored field.
    EXPECT_EQ(WriteDocument(back), bytes);
}

TEST(Document, RefusesDocumentsThePlayerCannotPlay) {
    SceneDocument noSlides;
    // A document without slides and empty input are both refused.
    EXPECT_THROW(ReadDocument(WriteDocument(noSlides)), DocumentError);
    EXPECT_THROW(ReadDocument(Bytes{}), DocumentError);

    // Every cut of a good document is refused; none reads out of bounds.
    SceneDocument doc = SampleDocument();
    const Bytes bytes = WriteDocument(doc);
    // Steps of 7 from 0 take prefixes of many lengths, from empty to just short of the full
    // document; each must throw rather than read past the cut.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        EXPECT_THROW(ReadDocument(std::span(bytes.data(), cut)), DocumentError) << cut;
    }
}

// Replaces the first occurrence of one class name by another of the same length.
Bytes Renamed(Bytes bytes, std::u16string_view from, std::u16string_view to) {
    // Searches for the name's char16_t bytes as they lie in memory. The replacement has the same
    // byte count, so the lengths stored around it stay valid.
    const auto* f = reinterpret_cast<const uint8_t*>(from.data());
    auto at = std::search(bytes.begin(), bytes.end(), f, f + 2 * from.size());
    EXPECT_NE(at, bytes.end());
    std::memcpy(&*at, to.data(), 2 * to.size());
    return bytes;
}

TEST(Registries, UnknownNamesStopReadingWithTheDocumentError) {
    SceneDocument doc = SampleDocument();
    const Bytes bytes = WriteDocument(doc);
    // A light class that exists in documents but is not built yet, and a plain typo.
    for (auto name : {u"FakeLake2D_", u"DS_2D_Lighx"}) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        try {
            ReadDocument(Renamed(bytes, u"DS_2D_Light", std::u16string_view(name).substr(0, 11)));
            ADD_FAILURE() << "read";
        } catch (const DocumentError& e) {
            EXPECT_NE(e.Reason().find("unknown class name"), std::string::npos);
        }
    }
    // A layer list naming a base class that is never registered.
    auto slide = std::make_shared<DS_SlideContainer>();
    // A bare header, class name then version, written the way a record starts and fed straight to
    // the layer registry lookup.
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    ds_string name = u"DS_UnderwaterFX";
    int32_t version = 1;
    archive.WriteString(&name);
    archive.WriteInt(&version);
    ResourceBuffer buffer(sink.Bytes());
    DS_IOF_R<ResourceBuffer> reader(&buffer);
    EXPECT_THROW(ReadRegisteredItem(reader, LayerRegistry()), DocumentError);
}

TEST(Light2D, OlderVersionsKeepTheirDefaults) {
    DS_2D_Light written;
    written.picture.path = u"C:\\x.png";
    written.picture.ident = 42;
    written.camera.drift.value = 1;
    struct Case {
        int32_t version;
        size_t bytes;  // after the class name and version
        ds_string picture;
        int drift;
    };
    // link is what version 2 adds and camera what version 3 adds on top; the expected sizes in the
    // table are cumulative.
    const size_t link = (4 + 2 * 8) + 8;
    const size_t camera = 24 + 4 + 12 + (4 + 2 * 14) + 8;
    const Case cases[] = {
        {1, 0, u"common_res.dll", 0},
        {2, link, u"C:\\x.png", 0},
        {3, link + camera, u"C:\\x.png", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const Bytes bytes = WriteRecord(written, c.version);
        // Every version shares the same 30-byte start, so only the added fields change the size.
        EXPECT_EQ(bytes.size(), 26u + 4 + c.bytes);
        DS_2D_Light back;
        EXPECT_EQ(ReadRecord(bytes, back), 0u);
        EXPECT_EQ(back.picture.path, c.picture);
        // Version 1 stores no picture link, so the read keeps ident 5 and the path
        // "common_res.dll" from the table.
        EXPECT_EQ(back.picture.ident, c.version == 1 ? 5u : 42u);
        EXPECT_EQ(back.camera.drift.value, c.drift);
        // The border keeps ident 6 in every version.
        EXPECT_EQ(back.camera.border.ident, 6u);
    }
}

TEST(SpriteRecord, LayoutFollowsTheVersion) {
    TestSprite written;
    written.name = u"rain";
    written.rect.left.value = 10;
    written.speed.value = 75;
    written.count.value = 300;
    written.size.value = 16;
    written.transparency.SetValue(100);
    written.picture.path = u"common_res.dll";
    written.picture.ident = 40;
    written.frames = 4;
    written.source = 1;
    written.flipH.value = 1;
    written.still.value = 1;
    written.legacyFrames = {{0, u"", {1, 2}, u"a.png"}, {0, u"", {3}, u"b.png"}};
    written.legacyDelays = {0.5f, 0.25f};

    // Each difference counts only the fields that the older version lacks.
    const size_t v6 = WriteRecord(written, 6).size();
    EXPECT_EQ(v6 - WriteRecord(written, 5).size(), 4u);   // still
    EXPECT_EQ(v6 - WriteRecord(written, 3).size(), 16u);  // source, flips, still

    for (int32_t version : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(version);
        TestSprite back;
        EXPECT_EQ(ReadRecord(WriteRecord(written, version), back), 0u);
        EXPECT_EQ(back.name, u"rain");
        EXPECT_EQ(back.rect.left.value, 10);
        EXPECT_EQ(back.speed.value, 75u);  // from the view record, or the sprite record before 3
        EXPECT_EQ(back.count.value, 300u);
        EXPECT_EQ(back.transparency.result, 0);  // recomputed on reading
        EXPECT_EQ(back.frames, 4u);
        // Each field appears from the version that added it: ident from 2, source from 4, flipH
        // from 5 and still from 6. Legacy frames and delays come back only in version 1.
        EXPECT_EQ(back.picture.ident, version > 1 ? 40u : 0u);
        EXPECT_EQ(back.legacyFrames.size(), version == 1 ? 2u : 0u);
        EXPECT_EQ(back.legacyDelays.size(), version == 1 ? 2u : 0u);
        EXPECT_EQ(back.source, version > 3 ? 1 : 0);
        EXPECT_EQ(back.flipH.value, version > 4 ? 1 : 0);
        EXPECT_EQ(back.still.value, version > 5 ? 1 : 0);
    }
}

TEST(SpriteRecord, ClonesCopyValuesNotControls) {
    TestSprite original;
    original.name = u"flow";
    original.count.value = 12;
    original.transparency.SetValue(50);
    original.picture.path = u"common_res.dll";
    original.picture.ident = 40;
    struct Counter : MediaControl {
        int calls = 0;
        void OnChange(MediaControl*) override { ++calls; }
    } watcher;
    // The control attached to the original's count shows whether the clone still reports to it.
    original.count.Attach(&watcher);

    auto copy = CloneOf(original);
    EXPECT_EQ(copy->name, u"flow");
    EXPECT_EQ(copy->count.value, 12u);
    EXPECT_EQ(copy->transparency.result, original.transparency.result);
    EXPECT_EQ(copy->picture.ident, 40u);
    copy->count.SetValue(99);
    EXPECT_EQ(watcher.calls, 0);  // the copy does not tell the original's controls
    EXPECT_EQ(original.count.value, 12u);
    // watcher is declared after original and so is destroyed first; detaching keeps original from
    // holding its address.
    original.count.Remove(&watcher);
}

// With three frames the frame after 2 wraps to 0; with none, NextFrame still returns 0 instead of
// dividing by zero.
TEST(SpriteRecord, ZeroFramesDoNotDivideByZero) {
    TestSprite sprite;
    sprite.frames = 3;
    EXPECT_EQ(sprite.NextFrame(2), 0u);
    sprite.frames = 0;
    EXPECT_EQ(sprite.NextFrame(5), 0u);
}

}  // namespace
}  // namespace lumetra
