// Scene playback without a display: the view's numbers, the slide show's timing, the light's
// drawing order and targets, the resource manager's lookups and the camera drift, on the
// recording device.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "support/Pictures.h"
#include "base/Random.h"
#include "lights/Light2D.h"
#include "platform/render/RecordingDevice.h"
#include "player/ScenePlayer.h"
#include "support/SlideDocuments.h"
#include "scene/SceneContext.h"
#include "params/MediaRectangle.h"
#include "scene/SceneView.h"
#include "scene/ViewObjCtrl.h"

namespace lumetra {
namespace {

using test::Bmp;

D3DXVECTOR2 Place(const SceneView& view, float x, float y) {
    D3DXVECTOR4 out;
    D3DXVECTOR2 p{x, y};
    const D3DXMATRIX m = view.Placement();
    D3DXVec2Transform(&out, &p, &m);
    return {out.x, out.y};
}

TEST(SceneView, FitsThePictureKeepingItsAspect) {
    struct Case {
        float w, h, W, H;
        FittedQuad expected;
    };
    const Case cases[] = {
        {1280, 1024, 1920, 1080, {285, 0, 1350, 1080}},
        {1920, 1080, 1280, 1024, {0, 152, 1280, 720}},
        {1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
    };
    for (const auto& c : cases) {
        const FittedQuad q = FitQuad(c.w, c.h, c.W, c.H);
        EXPECT_FLOAT_EQ(q.ox, c.expected.ox);
        EXPECT_FLOAT_EQ(q.oy, c.expected.oy);
        EXPECT_FLOAT_EQ(q.width, c.expected.width);
        EXPECT_FLOAT_EQ(q.height, c.expected.height);
    }
}

TEST(SceneView, PlacementModesCoverTheSurfaceAsTheySay) {
    struct Case {
        int mode;
        float left, top, right, bottom;  // where the picture's corners land
    };
    const float fill = 1080 * 1920.0f / 1350;  // 1536 rows, cut evenly top and bottom
    const Case cases[] = {
        {kPlacementFit, 285, 0, 1635, 1080},
        {kPlacementStretch, 0, 0, 1920, 1080},
        {kPlacementFill, 0, (1080 - fill) / 2, 1920, (1080 + fill) / 2},
        {kPlacementSceneCopy, 0, 0, 1920, 1080},
    };
    SceneView view;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        view.ComputeView(1280, 1024, 1920, 1080, c.mode);
        const auto topLeft = Place(view, 0, 0), bottomRight = Place(view, 1280, 1024);
        EXPECT_NEAR(topLeft.x, c.left, 0.01);
        EXPECT_NEAR(topLeft.y, c.top, 0.01);
        EXPECT_NEAR(bottomRight.x, c.right, 0.01);
        EXPECT_NEAR(bottomRight.y, c.bottom, 0.01);
        const auto back = view.ScreenToPicture(bottomRight.x, bottomRight.y);
        EXPECT_NEAR(back.x, 1280, 0.01);
        EXPECT_NEAR(back.y, 1024, 0.01);
    }
}

TEST(SceneView, RectanglesContainScreenPointsThroughThePlacement) {
    SceneView view;
    view.ComputeView(1280, 1024, 1920, 1080, kPlacementFit);  // picture at x 285, scale 1.0547
    view.SetCameraOffset(1, 0, 0);
    MediaRectangle rect;
    rect.left.value = 0, rect.right.value = 640, rect.top.value = 0, rect.bottom.value = 512;
    EXPECT_TRUE(Contains(view, rect, 285, 0));     // the picture's top-left corner, edge included
    EXPECT_TRUE(Contains(view, rect, 960, 540));   // the picture's centre
    EXPECT_FALSE(Contains(view, rect, 284, 10));   // the border left of the picture
    EXPECT_FALSE(Contains(view, rect, 1000, 600)); // the lower right quarter
}

TEST(SceneView, CameraOffsetMovesTheZoomedPictureAcrossItsMargin) {
    SceneView view;
    view.ComputeView(1920, 1080, 1920, 1080, kPlacementFit);
    view.SetCameraOffset(1, 0, 0);
    EXPECT_NEAR(Place(view, 100, 200).x, 100, 1e-3);
    EXPECT_NEAR(Place(view, 100, 200).y, 200, 1e-3);
    view.SetCameraOffset(1.2f, -1, 0);  // left end: the picture's left edge stays put
    EXPECT_NEAR(Place(view, 0, 0).x, 0, 1e-2);
    view.SetCameraOffset(1.2f, 1, 0);  // right end
    EXPECT_NEAR(Place(view, 1920, 0).x, 1920, 1e-2);
    view.SetCameraOffset(1.2f, 0, 0);  // centred
    EXPECT_NEAR(Place(view, 960, 540).x, 960, 1e-2);
    EXPECT_NEAR(Place(view, 960, 540).y, 540, 1e-2);
    // Drawing into the scene copy leaves the camera out.
    view.ComputeView(1920, 1080, 1920, 1080, kPlacementSceneCopy);
    EXPECT_NEAR(Place(view, 0, 0).x, 0, 1e-3);
    EXPECT_NEAR(Place(view, 1920, 1080).x, 1920, 1e-3);
}

// A document of slides over one stored picture, played on the recording device.
class ShowFixture : public ::testing::Test {
protected:
    std::vector<uint8_t> Document(std::vector<std::array<unsigned, 3>> durations) {
        SceneDocument doc;
        for (const auto& [fadeIn, hold, fadeOut] : durations) {
            auto slide = std::make_shared<DS_SlideContainer>();
            slide->fadeIn.value = fadeIn;
            slide->hold.value = hold;
            slide->fadeOut.value = fadeOut;
            slide->light = std::make_shared<DS_2D_Light>();
            slide->light->picture.path = u"C:\\p.bmp";
            slide->light->picture.ident = 1;
            doc.root->slides.push_back(slide);
        }
        doc.resources->storedImages.push_back(
            {{u"C:\\p.bmp", 1}, {{0, u"", Bmp(8, 8, 0x336699), u"C:\\p.bmp"}}});
        return WriteDocument(doc);
    }
    int Alpha() { return player.Root().FadeQuad()->vertices[0].colour >> 24; }
    size_t CurrentIndex() {
        const auto& slides = player.Root().slides;
        return std::find(slides.begin(), slides.end(), player.Root().CurrentSlide()) - slides.begin();
    }

    RecordingDevice device{64, 48};
    ScenePlayer player{device, ResourceLibrary()};
};

TEST_F(ShowFixture, FadesThroughBlackAtTheChange) {
    player.Load(Document({{1, 10, 1}, {1, 10, 1}}));
    player.FrameMove(0);  // the first slide starts faded in, at -1
    EXPECT_EQ(CurrentIndex(), 0u);
    EXPECT_EQ(Alpha(), 0);
    struct Step {
        float t;
        size_t slide;
        int alpha;
    };
    const Step steps[] = {
        {5, 0, 0},      {10.5f, 0, 127},  // half of the first slide's fade-out
        {11.5f, 1, 255},                  // the change: opaque black for that frame
        {12, 1, 127},   {13, 1, 0},       {22.5f, 1, 0},  {23, 1, 127},
        {23.6f, 0, 255},                  // and back to the first
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.t);
        player.FrameMove(s.t);
        EXPECT_EQ(CurrentIndex(), s.slide);
        EXPECT_EQ(Alpha(), s.alpha);
    }
}

// Draws made with each vertex format in the calls recorded since the last ClearCalls: the
// fade is the one XYZRHW | DIFFUSE quad, the picture and the borders are XYZ | TEX1.
std::map<DWORD, int> DrawsByFormat(const RecordingDevice& device) {
    std::map<DWORD, int> draws;
    DWORD fvf = 0;
    for (const auto& call : device.Calls()) {
        if (call.name == "SetFVF") fvf = DWORD(call.args[0]);
        if (call.name == "DrawPrimitive") ++draws[fvf];
    }
    return draws;
}
constexpr DWORD kFadeFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

TEST_F(ShowFixture, TheFadeIsDrawnOnlyWhileItDarkensTheScreen) {
    player.Load(Document({{1, 10, 1}, {1, 10, 1}}));
    player.SetPicturePosition(kPlacementFill);  // the picture covers the screen: no border either
    const struct {
        float t;
        int fades;
    } frames[] = {{0, 0}, {5, 0}, {10.5f, 1}, {11.5f, 1}, {12, 1}, {13, 0}, {20, 0}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.t);
        player.FrameMove(frame.t);
        device.ClearCalls();
        player.Render();
        const auto draws = DrawsByFormat(device);
        EXPECT_EQ(draws.count(kFadeFormat) ? draws.at(kFadeFormat) : 0, frame.fades);
        EXPECT_EQ(draws.at(D3DFVF_XYZ | D3DFVF_TEX1), 1);  // the picture alone
        EXPECT_EQ(Alpha() != 0, frame.fades == 1);
    }
}

TEST_F(ShowFixture, BordersAreDrawnOnlyWhereTheyShow) {
    // An 8 × 8 picture on 64 × 48: fitted, the left and right borders show; filled or
    // stretched, none does.
    player.Load(Document({{1, 10, 1}}));
    player.FrameMove(0);
    const struct {
        int mode;
        int quads;  // picture and borders
    } cases[] = {{kPlacementFit, 3}, {kPlacementFill, 1}, {kPlacementStretch, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        player.SetPicturePosition(c.mode);
        player.FrameMove(1);
        device.ClearCalls();
        player.Render();
        EXPECT_EQ(DrawsByFormat(device).at(D3DFVF_XYZ | D3DFVF_TEX1), c.quads);
    }
}

TEST_F(ShowFixture, SeekingFindsTheSlideAndFadeOfAnyMoment) {
    // Two slides of 12 s (fade-in 1, hold 10, fade-out 1); the first is shown from -1.
    player.Load(Document({{1, 10, 1}, {1, 10, 1}}));
    struct Case {
        float t;
        size_t slide;
        int alpha;
    } const cases[] = {{5, 0, 0},        {10.5f, 0, 127}, {11.5f, 1, 127}, {23.5f, 0, 127},
                       {30, 0, 0},       {36, 1, 0},      {604800, 0, 0},  // a week
                       {604812.5f, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        player.Seek(c.t, 1 / 30.0f);
        player.FrameMove(c.t);
        EXPECT_EQ(CurrentIndex(), c.slide);
        EXPECT_NEAR(Alpha(), c.alpha, 1);
    }
    // Slides of no duration last a frame each; seeking far stays quick.
    player.Load(Document({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    player.Seek(1e6f, 1 / 30.0f);
    EXPECT_LT(CurrentIndex(), 3u);
}

TEST_F(ShowFixture, OneSlideNeverFades) {
    player.Load(Document({{1, 10, 1}}));
    for (float t : {0.0f, 0.5f, 11.5f, 100.0f}) {
        player.FrameMove(t);
        EXPECT_EQ(Alpha(), 0);
    }
}

TEST_F(ShowFixture, ZeroTimesChangeSlidesEveryFrameInTurn) {
    player.Load(Document({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    player.FrameMove(0);
    std::vector<size_t> order;
    for (int i = 1; i <= 6; ++i) {
        player.FrameMove(0.1f * i);
        order.push_back(CurrentIndex());
    }
    EXPECT_EQ(order, (std::vector<size_t>{1, 2, 0, 1, 2, 0}));
}

TEST_F(ShowFixture, APlacementChangeKeepsTheShownSlidesGeometry) {
    // The shown slide's picture is wide; the other slide's is square and smaller.
    SceneDocument doc;
    test::AddSlide(doc, Bmp(32, 16, 0x336699), 1);
    test::AddSlide(doc, Bmp(8, 8, 0x993366), 2);
    player.Load(WriteDocument(doc));
    player.FrameMove(0);
    for (int mode : {kPlacementFill, kPlacementStretch, kPlacementFit}) {
        SCOPED_TRACE(mode);
        player.SetPicturePosition(mode);
        const SceneContext& scene = player.Scene();
        EXPECT_EQ(scene.geometry.pictureWidth, 32);
        EXPECT_EQ(scene.geometry.pictureHeight, 16);
        EXPECT_FLOAT_EQ(scene.geometry.scaleX, 64.0f / 32);
        EXPECT_EQ(scene.view.Mode(), mode);
        // 32 × 16 fitted onto 64 × 48: the full width, letter-boxed.
        EXPECT_FLOAT_EQ(scene.view.Fitted().width, 64.0f);
        EXPECT_FLOAT_EQ(scene.view.Fitted().height, 32.0f);
    }
}

// A layer that reads the background and keeps a weak hold on the scene copy it was given.
class CopyReader : public DS_ABObj {
public:
    explicit CopyReader(std::weak_ptr<Texture>& copy) : DS_ABObj(nullptr), copy_(copy) {}
    void Draw(DS_ABRender& render) override { copy_ = render.BackgroundTexture(); }
    void Update(double) override {}
    void DeviceReset() override {}
    bool UsesBackground() const override { return true; }

private:
    std::weak_ptr<Texture>& copy_;
};

TEST_F(ShowFixture, SceneCopiesExistOnlyWhileTheirSlideIsShownAndSomethingReadsIt) {
    const auto targetsMade = [&] {
        size_t n = 0;
        for (const auto& call : device.Calls())
            n += call.name == "CreateTexture" && (DWORD(call.args[3]) & D3DUSAGE_RENDERTARGET);
        return n;
    };
    player.Load(Document({{1, 10, 1}, {1, 10, 1}}));
    for (float t : {0.0f, 11.5f, 23.6f, 35.7f}) {  // three slide changes, nothing reads
        player.FrameMove(t);
        player.Render();
    }
    EXPECT_EQ(targetsMade(), 0u);

    std::weak_ptr<Texture> copy;
    player.Root().CurrentSlide()->visualObjects = {std::make_shared<CopyReader>(copy)};
    player.Render();
    EXPECT_EQ(targetsMade(), 2u);  // the pair, made for the frame that needs it
    ASSERT_FALSE(copy.expired());
    player.FrameMove(47.8f);  // the next slide is shown: the pair goes with the old one
    player.Render();
    EXPECT_TRUE(copy.expired());
}

// An object that records what the light shows it when it draws.
class ProbeObject : public DS_ABObj {
public:
    ProbeObject(bool usesBackground, std::vector<std::string>& log, std::string name, Device& device)
        : DS_ABObj(nullptr), uses_(usesBackground), log_(log), name_(std::move(name)), device_(device) {}
    void Draw(DS_ABRender& render) override {
        const auto target = device_.GetRenderTarget(0);
        const bool toBackBuffer = target == device_.GetBackBuffer();
        const auto& background = render.BackgroundTexture();
        log_.push_back(name_ + (toBackBuffer ? " screen" : " copy") + " bg=" +
                       (background ? std::to_string(background->Id()) : "none"));
    }
    void Update(double) override {}
    void DeviceReset() override {}
    bool UsesBackground() const override { return uses_; }

private:
    bool uses_;
    std::vector<std::string>& log_;
    std::string name_;
    Device& device_;
};

TEST_F(ShowFixture, ObjectsThatReadTheBackgroundSeeWhatWasDrawnBeforeThem) {
    player.Load(Document({{1, 10, 1}}));
    player.FrameMove(0);
    auto& slide = *player.Root().CurrentSlide();
    std::vector<std::string> log;
    // Drawn from the last to the first: C reads the picture's copy, B does not read, A ends
    // the copy and draws to the screen over what C and B drew.
    slide.visualObjects = {std::make_shared<ProbeObject>(true, log, "A", device),
                           std::make_shared<ProbeObject>(false, log, "B", device),
                           std::make_shared<ProbeObject>(true, log, "C", device)};
    player.Render();
    ASSERT_EQ(log.size(), 3u);
    const std::string picture = std::to_string(slide.light->PictureQuad().texture->Id());
    EXPECT_EQ(log[0].substr(0, 8), "C copy b");
    EXPECT_NE(log[0], "C copy bg=" + picture);  // the copy of the picture, not the picture
    EXPECT_EQ(log[1], "B copy bg=" + picture);
    EXPECT_EQ(log[2].substr(0, 10), "A screen b");
    EXPECT_NE(log[2].substr(9), log[0].substr(7));  // A reads the other texture of the pair

    // Without readers, the picture goes straight to the back buffer.
    log.clear();
    slide.visualObjects = {std::make_shared<ProbeObject>(false, log, "D", device)};
    player.Render();
    EXPECT_EQ(log, (std::vector<std::string>{"D screen bg=" + picture}));
}

TEST_F(ShowFixture, ThePictureIsDrawnOpaqueOnTheBackBufferOnly) {
    player.Load(Document({{1, 10, 1}}));
    player.FrameMove(0);
    const auto pictureWrites = [&] {
        // The colour-write mask in force at the picture's draw (the first draw of the frame).
        DWORD writes = 0;
        device.GetRenderState(D3DRS_COLORWRITEENABLE, &writes);
        for (const auto& call : device.Calls()) {
            if (call.name == "SetRenderState" && call.args[0] == double(D3DRS_COLORWRITEENABLE))
                writes = DWORD(call.args[1]);
            if (call.name == "DrawPrimitive") return writes;
        }
        return DWORD(0);
    };
    device.ClearCalls();
    player.Render();
    EXPECT_EQ(pictureWrites(), 0xFu);
    DWORD after = 0;
    device.GetRenderState(D3DRS_COLORWRITEENABLE, &after);
    EXPECT_EQ(after, 7u);  // the rest of the scene draws colour only, as before

    // Drawn into the scene copy (something reads the background), its alpha is left alone.
    std::weak_ptr<Texture> copy;
    player.Root().CurrentSlide()->visualObjects = {std::make_shared<CopyReader>(copy)};
    device.ClearCalls();
    player.Render();
    EXPECT_EQ(pictureWrites(), 7u);
}

// A layer that would read the background but has nothing to draw this frame.
class IdleReader : public ProbeObject {
public:
    using ProbeObject::ProbeObject;
    bool HasNothingToDraw() const override { return true; }
};

TEST_F(ShowFixture, LayersWithNothingToDrawAreSkippedWithTheirSceneCopy) {
    player.Load(Document({{1, 10, 1}}));
    player.FrameMove(0);
    std::vector<std::string> log;
    player.Root().CurrentSlide()->visualObjects = {
        std::make_shared<IdleReader>(true, log, "idle", device)};
    device.ClearCalls();
    player.Render();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(device.Count("SetRenderTarget"), 0u);  // no scene copy made or used
}

TEST_F(ShowFixture, TargetsNestAndRestoreTheirSizes) {
    player.Load(Document({{1, 10, 1}}));
    player.FrameMove(0);
    DS_2D_Light& light = *player.Root().CurrentSlide()->light;
    auto outer = device.CreateTexture(32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    auto inner = device.CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    light.BeginTarget(*outer, kPlacementStretch);
    light.BeginTarget(*inner, kPlacementStretch);
    light.SetPlacementMode(kPlacementFit);  // inside a target: the stored size stays
    EXPECT_EQ(light.CurrentWidth(), 8u);
    light.EndTarget();
    EXPECT_EQ(light.CurrentWidth(), 32u);
    EXPECT_TRUE(light.InsideTarget());
    light.EndTarget();
    EXPECT_EQ(light.CurrentWidth(), 64u);
    EXPECT_EQ(light.CurrentHeight(), 48u);
    EXPECT_FALSE(light.InsideTarget());
}

TEST(Resources, StoredCopiesWinAndLookupsAreCached) {
    test::TempLibrary library("resources");
    library.Put("DDS", 6, test::PictureResource({Bmp(4, 4, 0xFF0000)}));
    library.Put("DDS", 5, test::PictureResource({Bmp(4, 2, 0x00FF00)}));
    library.Put("DDS", 9, {1, 2, 3});  // garbage

    DS_DocResManager manager;
    manager.storedImages.push_back(
        {{u"common_res.dll", 6}, {{6, u"common_res.dll", Bmp(2, 2, 0x0000FF), u""}}});
    manager.storedImages.push_back({{u"C:\\anim.bmp", 7},
                                    {{0, u"", Bmp(2, 2, 1), u""}, {0, u"", Bmp(2, 2, 2), u""},
                                     {0, u"", Bmp(2, 2, 3), u""}}});
    manager.storedDelays.push_back({{u"C:\\anim.bmp", 7}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}});
    manager.storedImages.push_back({{u"C:\\still.bmp", 8}, {{0, u"", Bmp(3, 3, 4), u""}}});
    manager.storedDelays.push_back({{u"C:\\still.bmp", 8}, {0.1f}});

    RecordingDevice device(16, 16);
    ResourceLibrary lib(library.Dir());
    TextureFactory textures(device, lib);
    manager.LoadStored(device, textures, lib);

    const auto blue = manager.PictureFor(FileKey{u"common_res.dll", 6});
    ASSERT_NE(blue.First(), nullptr);
    EXPECT_EQ(blue.width, 2u);  // the stored 2 x 2, not the library's 4 x 4
    const auto& fromLibrary = manager.PictureFor(FileKey{u"COMMON_RES.DLL", 5});
    EXPECT_EQ(fromLibrary.width, 4u);
    EXPECT_EQ(&manager.PictureFor(FileKey{u"COMMON_RES.DLL", 5}), &fromLibrary);  // cached
    // The library's own file name resolves in the library, whatever folder the document
    // stored before it; no other name does.
    EXPECT_EQ(manager.PictureFor(FileKey{u"C:\\Program Files\\Maker\\common_res.dll", 5}).width, 4u);
    EXPECT_EQ(manager.PictureFor(FileKey{u"../Common_Res.dll", 5}).width, 4u);
    for (const char16_t* other : {u"C:\\Windows\\common_res.dll.bak", u"C:\\common_res.dll\\x", u"res.dll"}) {
        EXPECT_EQ(manager.PictureFor(FileKey{other, 5}).First(), nullptr);
    }
    EXPECT_EQ(manager.PictureFor(FileKey{u"common_res.dll", 9}).width, 0u);  // garbage
    EXPECT_EQ(manager.PictureFor(FileKey{u"common_res.dll", 77}).width, 0u);  // missing

    const auto& anim = manager.PictureFor(FileKey{u"C:\\anim.bmp", 7});
    EXPECT_EQ(anim.textures.size(), 3u);
    EXPECT_EQ(anim.delays.size(), 3u);  // one delay a frame, the rest dropped
    EXPECT_TRUE(manager.PictureFor(FileKey{u"C:\\still.bmp", 8}).delays.empty());
    EXPECT_NE(manager.FileBytes(FileKey{u"C:\\anim.bmp", 7}), nullptr);

    const FileKey registered = manager.RegisterBlocks({{0, u"", Bmp(2, 2, 5), u""}}, {});
    EXPECT_NE(registered, FileKey{});  // never the empty reference of a default link
    EXPECT_EQ(manager.PictureFor(registered).width, 2u);
}

TEST(Resources, StoredPicturesAreDecodedWhenFirstUsedWithinTheBudget) {
    DS_DocResManager manager;
    for (uint64_t i = 1; i <= 3; ++i) {
        manager.storedImages.push_back({{u"C:\\p.bmp", i}, {{0, u"", Bmp(8, 8, 0x102030 * i), u""}}});
    }
    manager.SetPictureBudget(150);  // two 8 × 8 pictures fit, not three
    RecordingDevice device(16, 16);
    ResourceLibrary lib;
    TextureFactory textures(device, lib);
    manager.LoadStored(device, textures, lib);
    const auto decoded = [&] { return device.Count("CreateTextureFromFileInMemory"); };
    EXPECT_EQ(decoded(), 0u);  // nothing decoded before it is used
    EXPECT_NE(manager.PictureFor(FileKey{u"C:\\p.bmp", 2}).First(), nullptr);
    EXPECT_EQ(decoded(), 1u);
    EXPECT_NE(manager.PictureFor(FileKey{u"C:\\p.bmp", 1}).First(), nullptr);
    EXPECT_EQ(manager.PictureFor(FileKey{u"C:\\p.bmp", 3}).First(), nullptr);  // over the budget
    EXPECT_EQ(manager.DecodedPixels(), 128u);
    EXPECT_EQ(decoded(), 2u);
}

TEST(Resources, AnEffectStoredWithoutBytesIsTakenFromTheLibrary) {
    const std::string effect = "lumetra_effect 1\ntechnique Main { pass P0 { ZEnable = FALSE; } }\n";
    test::TempLibrary library("effects");
    library.Put("RCDATA", 104, {effect.begin(), effect.end()});
    DS_DocResManager manager;
    manager.storedFiles.push_back({{u"common_res.dll", 104}, {{104, u"common_res.dll", {}, u""}}});
    RecordingDevice device(16, 16);
    ResourceLibrary lib(library.Dir());
    TextureFactory textures(device, lib);
    manager.LoadStored(device, textures, lib);
    DS_FileLink3 link;
    link.path = u"common_res.dll";
    link.ident = 104;
    EXPECT_NE(manager.EffectFor(link), nullptr);
}

TEST(Resources, BlocksWithoutBytesNeverOpenWhatTheyName) {
    test::TempLibrary library("blocks");
    RecordingDevice device(16, 16);
    ResourceLibrary lib(library.Dir());
    TextureFactory textures(device, lib);
    // A device, a folder and a missing path: nothing is read, no texture is made.
    for (const char16_t* path : {u"/dev/zero", u"/tmp", u"C:\\Pictures\\absent.png"}) {
        EXPECT_EQ(textures.TextureFromBlock({0, u"", {}, path}).texture, nullptr);
    }
    // Bytes that do not decode give no texture either.
    EXPECT_EQ(textures.TextureFromBlock({0, u"", {1, 2, 3, 4}, u""}).texture, nullptr);
}

TEST(Camera, DriftsBetweenRandomTargets) {
    SceneView view;
    view.ComputeView(100, 100, 100, 100, kPlacementFit);
    DSM_Camera still;
    still.panMode.value = 1;
    still.Update(3, view);
    EXPECT_NEAR(Place(view, 10, 10).x, 10, 1e-4);  // no drift: zoom 1, no offset

    DSM_Camera camera;
    camera.drift.value = 1;
    camera.panMode.value = 1;
    ds_srand(12345);
    camera.Update(0, view);  // the first update picks a target at once
    EXPECT_GT(camera.end, 0.0f);
    int pauses = 0, moves = 0;
    float t = 0;
    for (int i = 0; i < 4000 && (pauses < 3 || moves < 3); ++i) {
        const float before = camera.end;
        t += 0.1f;
        camera.Update(t, view);
        if (camera.end != before) {
            const float length = camera.end - camera.start;
            if (length == 0.5f) {
                ++pauses;
            } else {
                ++moves;
                EXPECT_GE(length, 5.0f);
                EXPECT_LE(length, 7.0f);
                EXPECT_LE(std::fabs(camera.toX), 1.0f);
            }
        }
    }
    EXPECT_GE(pauses, 3);
    EXPECT_GE(moves, 3);
}

class TestLayer : public DS_ViewObjCtrl {
public:
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext&) override { return nullptr; }
};

TEST(ViewObjCtrl, ClockAndRectangle) {
    SceneContext scene;
    scene.geometry.pictureWidth = 1920;
    scene.geometry.pictureHeight = 1080;
    TestLayer layer;
    layer.scene = &scene;
    layer.rect.left.SetValue(480);
    EXPECT_FLOAT_EQ(layer.x0, 0.25f);
    layer.x0 = 0.25f;
    layer.SyncRectangle();
    EXPECT_EQ(layer.rect.left.value, 480);
    EXPECT_EQ(layer.rect.right.value, 1920);
    EXPECT_FLOAT_EQ(layer.CornerQuad()[1].x, 480.0f);

    layer.TimeStep(1);
    layer.TimeStep(11);  // a pause of 10 s moves the clock by 0.2 s at most
    EXPECT_FLOAT_EQ(layer.shortStep, 0.1f);
    EXPECT_FLOAT_EQ(layer.step, 0.2f * 50 * 0.02f);
    layer.TimeStep(10.9f);  // backwards: the step is still positive
    EXPECT_GT(layer.step, 0.0f);

    scene.geometry.pictureWidth = 0;  // no picture yet: fractions stay
    layer.rect.left.SetValue(10);
    EXPECT_FLOAT_EQ(layer.x0, 0.25f);
    layer.scene = nullptr;  // outside a scene, too
    layer.rect.left.SetValue(20);
    EXPECT_FLOAT_EQ(layer.x0, 0.25f);
}

}  // namespace
}  // namespace lumetra
