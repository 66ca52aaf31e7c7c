// Every row of the class table, through every form a class takes: its stored record at every
// version, its JSON form, its clone, and its runtime object playing on the recording device.
// A new class is covered here by its row in the class table.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <typeinfo>

#include "support/Pictures.h"
#include "DocTool.h"
#include "base/Random.h"
#include "document/ArchiveVisitors.h"
#include "lights/Light2D.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/render/RecordingDevice.h"
#include "scene/ABObj.h"
#include "scene/DocResManager.h"
#include "scene/LibraryNames.h"
#include "scene/ResourceLibrary.h"
#include "scene/SceneContext.h"
#include "scene/SceneView.h"
#include "scene/TextureFactory.h"
#include "show/ClassTable.h"
#include "show/Document.h"
#include "show/Registries.h"

namespace lumetra {
namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------- the stage

// What runtime objects reach for, set up in this one place: a scene context over the
// recording device, a resource library with the default picture and border, the resource
// manager (holding a sound under the default file reference) and the loopback sound device.
class Stage {
public:
    Stage() {
        dir_.Put("DDS", static_cast<int>(kLibraryDefaultPicture),
                 test::PictureResource({test::Bmp(64, 32, 0x3060A0)}));
        dir_.Put("DDS", 6, test::PictureResource({test::Bmp(2, 2, 0x404040)}));
        resources.storedFiles.push_back(
            {FileKey{}, {FileBlock{0, u"", test::MonoWav(0.2, 48000, 0.5), u"tone.wav"}}});
        resources.LoadStored(device, textures_, library_);
        sound_ = audio::OpenLoopbackSoundDevice(48000);
        scene.device = &device;
        scene.textures = &textures_;
        scene.resources = &resources;
        scene.sound = sound_.get();
        ds_srand(7);
    }

    RecordingDevice device{320, 180};
    DS_DocResManager resources;
    SceneContext scene;

private:
    test::TempLibrary dir_{"every-class"};
    ResourceLibrary library_{dir_.Dir()};
    TextureFactory textures_{device, library_};
    std::unique_ptr<audio::LoopbackSoundDevice> sound_;
};

// ---------------------------------------------------------------- items with every field set

// Fills every field of an item with a value of its own (counting up), every list with two
// elements, and every registry position with a built class of that registry (in turn). The
// top record is filled at the version asked for, nested records at their newest. With
// `defaults`, fields and lists keep their defaults and only the registry positions are
// filled, with items at their defaults (a slide cannot be stored without its light).
class ValueFiller final : public FieldVisitor {
public:
    ValueFiller(int32_t version, bool defaults) : version_(version), defaults_(defaults) {}
    bool Loading() const override { return true; }

    void Int(const char*, int32_t& v) override { Set(v, static_cast<int32_t>(counter_ + 1)); }
    void UInt(const char*, uint32_t& v) override { Set(v, counter_ + 1); }
    void ULong(const char*, uint32_t& v) override { Set(v, counter_ + 1); }
    void Float(const char*, float& v) override { Set(v, static_cast<float>(counter_ + 1) * 0.25f); }
    void Qword(const char*, uint64_t& v) override { Set(v, uint64_t{counter_ + 1} * 1000003u); }
    void Bool(const char*, bool& v) override { Set(v, counter_ % 2 == 0); }
    void Char(const char*, char& v) override { Set(v, static_cast<char>((counter_ + 1) & 0x7F)); }
    void Point(const char*, tagPOINT& v) override {
        Set(v.x, static_cast<int32_t>(counter_ + 1));
        Set(v.y, static_cast<int32_t>(counter_ + 1));
    }
    void String(const char*, ds_string& v) override { Set(v, Text(u"text")); }
    void NarrowString(const char*, std::string& v) override {
        Set(v, "narrow" + std::to_string(counter_ + 1) + "\xE9");
    }
    void Blob(const char*, BlobRecord& v) override {
        Set(v, BlobRecord{{static_cast<uint8_t>(counter_), 7, 9}, Text(u"blob")});
    }
    void File(const char*, FileBlock& v) override {
        Set(v, FileBlock{static_cast<int32_t>(counter_ + 1), u"", {static_cast<uint8_t>(counter_), 1, 2},
                         Text(u"C:\\file")});
    }
    void BeginGroup(const char*) override {}
    void EndGroup() override {}
    bool AtRegistryPosition(const char*, const char* registry) override {
        registry_ = registry;
        return false;
    }
    void BeginRecord(const char*, ds_string& className, int32_t& version) override {
        if (registry_) {
            const ClassRow& row = NextRowOf(registry_);
            className = row.name;
            version = row.newestVersion;
            registry_ = nullptr;
        } else if (depth_ == 0) {
            version = version_;
        }
        ++depth_;
    }
    void EndRecord() override { --depth_; }
    void BeginList(const char*, uint32_t& count, size_t) override {
        if (!defaults_) count = 2;
    }
    void BeginElement() override {}
    void EndElement() override {}
    void EndList() override {}
    [[noreturn]] void Fail(const std::string& reason) override { throw std::logic_error(reason); }

private:
    template <class T>
    void Set(T& field, T value) {
        ++counter_;
        if (!defaults_) field = std::move(value);
    }
    ds_string Text(const char16_t* stem) const {
        return stem + Utf8ToUtf16(std::to_string(counter_ + 1));
    }
    const ClassRow& NextRowOf(const std::string& registry) {
        std::vector<const ClassRow*> rows;
        for (const ClassRow& row : ClassTable()) {
            if (row.Built() && RegistryName(row.registry) == registry) rows.push_back(&row);
        }
        if (rows.empty()) Fail("no built class in the " + registry + " registry");
        return *rows[turns_[registry]++ % rows.size()];
    }

    int32_t version_;
    bool defaults_;
    int depth_ = 0;
    uint32_t counter_ = 0;
    std::map<std::string, size_t> turns_;
    const char* registry_ = nullptr;
};

std::unique_ptr<DS_IOF_Item> Filled(const ClassRow& row, int32_t version, bool defaults = false) {
    auto item = row.create();
    ValueFiller filler(version, defaults);
    filler.Item(nullptr, *item);
    return item;
}

// An item at its defaults and one with every field set, at the newest version.
std::vector<std::unique_ptr<DS_IOF_Item>> Samples(const ClassRow& row) {
    std::vector<std::unique_ptr<DS_IOF_Item>> samples;
    samples.push_back(Filled(row, row.newestVersion, true));
    samples.push_back(Filled(row, row.newestVersion));
    return samples;
}

// ---------------------------------------------------------------- records

// The item's record at `version`, written through its field list.
Bytes WriteAt(DS_IOF_Item& item, int32_t version) {
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    ArchiveWriter writer(archive);
    writer.Record(nullptr, item.ClassName(), version, [&](FieldVisitor& v) { item.Fields(v); });
    return sink.Take();
}

Bytes Saved(DS_IOF_Item& item) {
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    item.Save(archive);
    return sink.Take();
}

// Reads a record as documents are read: the row's registry creates the item by its name.
std::unique_ptr<DS_IOF_Item> ReadThroughRegistry(const ClassRow& row, const Bytes& bytes,
                                                 size_t& left) {
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> archive(&buffer);
    std::unique_ptr<DS_IOF_Item> item;
    switch (row.registry) {
        case ClassRegistry::kLight:
            item = ReadRegisteredItem(archive, LightRegistry());
            break;
        case ClassRegistry::kSlide:
            item = ReadRegisteredItem(archive, SlideRegistry());
            break;
        case ClassRegistry::kLayer:
            item = ReadRegisteredItem(archive, LayerRegistry());
            break;
    }
    left = buffer.Remaining();
    return item;
}

template <class T>
T* As(DS_IOF_Item& item) {
    auto* typed = dynamic_cast<T*>(&item);
    EXPECT_NE(typed, nullptr) << Utf16ToUtf8(item.ClassName()) << " is in the wrong registry";
    return typed;
}

// A one-slide document holding the item where its registry puts it.
SceneDocument DocumentHolding(const ClassRow& row, std::unique_ptr<DS_IOF_Item> item) {
    SceneDocument document;
    if (row.registry == ClassRegistry::kSlide) {
        document.root->slides.emplace_back(As<DS_SlideContainer>(*item.release()));
        return document;
    }
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->light = std::make_shared<DS_2D_Light>();
    if (row.registry == ClassRegistry::kLight) {
        slide->light.reset(As<DS_2D_Light>(*item.release()));
    } else {
        slide->layers.emplace_back(As<DS_ABObj_Constructor>(*item.release()));
    }
    document.root->slides.push_back(slide);
    return document;
}

// ---------------------------------------------------------------- the table

TEST(ClassTable, HoldsEveryNameDocumentsAreKnownToHoldOnce) {
    std::set<ds_string> names;
    for (const ClassRow& row : ClassTable()) {
        EXPECT_TRUE(names.insert(row.name).second) << "twice: " << Utf16ToUtf8(row.name);
    }
    // 7 lights, 1 slide and 34 layers: a class whose stored name is misspelt adds a row.
    EXPECT_EQ(names.size(), 42u);
}

TEST(ClassTable, RegistriesHoldExactlyTheBuiltRowsOfTheirKind) {
    std::map<ClassRegistry, std::set<ds_string>> built;
    for (const ClassRow& row : ClassTable()) {
        if (row.Built()) built[row.registry].insert(row.name);
    }
    const auto names = [](const auto& registry) {
        const auto list = registry.Names();
        return std::set<ds_string>(list.begin(), list.end());
    };
    EXPECT_EQ(names(LightRegistry()), built[ClassRegistry::kLight]);
    EXPECT_EQ(names(SlideRegistry()), built[ClassRegistry::kSlide]);
    EXPECT_EQ(names(LayerRegistry()), built[ClassRegistry::kLayer]);
    EXPECT_EQ(LightRegistry().Find(u"ds_2d_light"), nullptr);  // exact, case-sensitive
    EXPECT_EQ(FindClassRow(u"ds_2d_light"), nullptr);
    for (const ClassRow& row : ClassTable()) {  // known, not built
        if (!row.Built()) {
            EXPECT_EQ(NewestVersionOf(row.name), 0) << Utf16ToUtf8(row.name);
        }
    }
    EXPECT_EQ(NewestVersionOf(u"DS_2D_Light"), DS_2D_Light::kVersion);
}

// ---------------------------------------------------------------- every built row

class EveryClass : public ::testing::TestWithParam<const ClassRow*> {
protected:
    const ClassRow& Row() const { return *GetParam(); }
};

std::vector<const ClassRow*> BuiltRows() {
    std::vector<const ClassRow*> rows;
    for (const ClassRow& row : ClassTable()) {
        if (row.Built()) rows.push_back(&row);
    }
    return rows;
}

TEST_P(EveryClass, NewestVersionRoundTripsByteForByte) {
    for (auto& item : Samples(Row())) {
        EXPECT_EQ(ds_string(item->ClassName()), Row().name);
        EXPECT_EQ(item->NewestVersion(), Row().newestVersion);
        const Bytes bytes = Saved(*item);
        size_t left = 1;
        auto back = ReadThroughRegistry(Row(), bytes, left);
        EXPECT_EQ(left, 0u);
        const DS_IOF_Item &read = *back, &original = *item;
        EXPECT_EQ(typeid(read), typeid(original));
        EXPECT_EQ(Saved(*back), bytes);
    }
}

TEST_P(EveryClass, EveryVersionReadsWithNoBytesLeftOver) {
    for (int32_t version = 1; version <= Row().newestVersion; ++version) {
        SCOPED_TRACE(version);
        auto item = Filled(Row(), version);
        const Bytes bytes = WriteAt(*item, version);
        size_t left = 1;
        auto back = ReadThroughRegistry(Row(), bytes, left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(WriteAt(*back, version), bytes);
    }
}

TEST_P(EveryClass, JsonDumpThenCompileGivesTheSameBytes) {
    for (auto& item : Samples(Row())) {
        SceneDocument document = DocumentHolding(Row(), std::move(item));
        const Bytes bytes = WriteDocument(document);
        Json form;
        DumpJson(bytes, form);
        EXPECT_EQ(CompileJson(form, {}), bytes);
    }
}

TEST_P(EveryClass, CloneSavesEqualToItsOriginal) {
    for (auto& item : Samples(Row())) {
        auto copy = item->Clone();
        const DS_IOF_Item &copied = *copy, &original = *item;
        EXPECT_EQ(typeid(copied), typeid(original));
        EXPECT_EQ(Saved(*copy), Saved(*item));
    }
}

// The runtime object plays 120 frames: a light prepared, moved and drawn; a slide prepared,
// moved and rendered; a layer's object made, moved and drawn through a plain light.
TEST_P(EveryClass, PlaysOnTheRecordingDevice) {
    for (auto& item : Samples(Row())) {
        Stage stage;
        RecordingDevice& device = stage.device;
        const auto frames = [&](auto&& frame) {
            for (int i = 0; i < 120; ++i) {
                const float t = static_cast<float>(i) / 30.0f;
                device.BeginScene();
                frame(t);
                device.EndScene();
            }
        };
        const auto prepare = [&](DS_2D_Light& light) {
            light.SetScene(&stage.scene);
            light.CreateDeviceObjects();
            light.ResetDeviceObjects();
            light.SetScreenSize(320, 180);
        };
        switch (Row().registry) {
            case ClassRegistry::kLight: {
                DS_2D_Light& light = *As<DS_2D_Light>(*item);
                prepare(light);
                frames([&](float t) {
                    light.Advance(t);
                    light.DrawBackground(0);
                    light.DrawBorders();
                });
                break;
            }
            case ClassRegistry::kSlide: {
                DS_SlideContainer& slide = *As<DS_SlideContainer>(*item);
                slide.Prepare(stage.scene);
                slide.SetScreenSize(320, 180);
                slide.Reset();
                slide.SetSoundsActive(true);
                frames([&](float t) {
                    slide.FrameMove(t);
                    slide.Render();
                });
                slide.SetSoundsActive(false);
                break;
            }
            case ClassRegistry::kLayer: {
                DS_2D_Light light;
                prepare(light);
                std::shared_ptr<DS_ABObj> object =
                    As<DS_ABObj_Constructor>(*item)->CreateObject(stage.scene);
                ASSERT_NE(object, nullptr);
                // A layer whose drawing is not built yet plays as an inert object.
                if (!stage.scene.classesNotDrawn.contains(Row().name)) {
                    ASSERT_NE(object->Description(), nullptr);
                    EXPECT_EQ(ds_string(object->Description()->ClassName()), Row().name);
                }
                const std::vector<std::shared_ptr<DS_ABObj>> objects = {object};
                object->SetActive(true);
                frames([&](float t) {
                    light.Advance(t);
                    object->Update(t);
                    const int users = object->UsesBackground() ? 1 : 0;
                    if (users > 0) light.BeginSceneCopy();
                    light.DrawBackground(0);
                    light.DrawObjects(objects, users);
                    light.DrawBorders();
                });
                object->SetActive(false);
                break;
            }
        }
        EXPECT_EQ(device.Count("BeginScene"), 120u);
        EXPECT_GT(device.Count("DrawPrimitive") + device.Count("DrawIndexedPrimitive"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EveryClass, ::testing::ValuesIn(BuiltRows()),
                         [](const ::testing::TestParamInfo<const ClassRow*>& info) {
                             return Utf16ToUtf8(info.param->name);
                         });

}  // namespace
}  // namespace lumetra
