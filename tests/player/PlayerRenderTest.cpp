// Scene playback drawn headless through EGL on the software renderer, compared with
// reference images (tests/golden/scene/) and probed at the pixels the placement rules fix.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../scene/SceneTestSupport.h"
#include "DocTool.h"
#include "GoldenImage.h"
#include "base/Random.h"
#include "lights/Light2D.h"
#include "platform/headless/HeadlessDevice.h"
#include "player/ScenePlayer.h"

namespace lumetra {
namespace {

using test::Bmp;

Image Screen(Device& device) {
    auto image = ScreenImage(device);
    EXPECT_TRUE(image.has_value());
    return image.value_or(Image{});
}

uint32_t Rgb(const Image& image, UINT x, UINT y) {
    const uint8_t* p = &image.pixels[y * image.Pitch() + x * 4];  // B, G, R, A
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

// Slides over stored pictures, with library picture 6 (the border) stored too, as the
// player's own document does.
std::vector<uint8_t> Document(const std::vector<std::vector<uint8_t>>& pictures, int drift = 0,
                              bool storePictures = true) {
    SceneDocument doc;
    for (size_t i = 0; i < pictures.size(); ++i) {
        auto slide = std::make_shared<DS_SlideContainer>();
        slide->light = std::make_shared<DS_2D_Light>();
        slide->light->picture.path = u"C:\\Pictures\\picture.bmp";
        slide->light->picture.ident = 1000 + i;
        slide->light->camera.drift.value = drift;
        doc.root->slides.push_back(slide);
        if (storePictures) {
            doc.resources->storedImages.push_back(
                {{u"C:\\Pictures\\picture.bmp", 1000 + i},
                 {{0, u"", pictures[i], u"C:\\Pictures\\picture.bmp"}}});
        }
    }
    doc.resources->storedImages.push_back(
        {{u"common_res.dll", 6}, {{6, u"common_res.dll", Bmp(2, 2, 0x404040), u""}}});
    return WriteDocument(doc);
}

class PlayerRender : public ::testing::Test {
protected:
    void Play(const std::vector<uint8_t>& document, UINT width, UINT height) {
        device = CreateHeadlessDevice(width, height);
        ASSERT_NE(device, nullptr) << "no EGL/OpenGL 3.3 device";
        player = std::make_unique<ScenePlayer>(*device, ResourceLibrary());
        player->Load(document);
    }
    Image Frame(float t) {
        player->FrameMove(t);
        player->Render();
        return Screen(*device);
    }
    void TearDown() override {
        player.reset();
        device.reset();
    }
    std::unique_ptr<Device> device;
    std::unique_ptr<ScenePlayer> player;
};

// A 1280 x 1024 picture on a 1920 x 1080 surface: the fitted quad is 1350 x 1080 at x 285.
TEST_F(PlayerRender, PlacementModesOnAWideScreen) {
    // A band over the top 100 rows: fill cuts it off, stretch shows it.
    const auto picture = Bmp(1280, 1024, 0xC03020, 0x20A040, 0x2040C0, 0xE0C040, 100, 0xF0F0F0);
    Play(Document({picture}), 1920, 1080);
    struct Case {
        const char* name;
        int mode;
        UINT leftEdge;  // first column of picture
    };
    const Case cases[] = {{"fit", kPlacementFit, 285}, {"stretch", kPlacementStretch, 0},
                          {"fill", kPlacementFill, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->SetPicturePosition(c.mode);
        const Image frame = Frame(0);
        EXPECT_TRUE(MatchesGolden(std::string("scene/placement-") + c.name, frame, 4, 0.5));
        if (c.leftEdge > 0) {
            EXPECT_TRUE(Near(Rgb(frame, c.leftEdge - 3, 300), 0x404040));  // the border
            EXPECT_TRUE(Near(Rgb(frame, 1920 - c.leftEdge + 2, 800), 0x404040));
        }
        EXPECT_TRUE(Near(Rgb(frame, c.leftEdge + 3, 300), 0xC03020));
        EXPECT_TRUE(Near(Rgb(frame, c.leftEdge + 3, 50), c.mode == kPlacementFill ? 0xC03020 : 0xF0F0F0));
        EXPECT_TRUE(Near(Rgb(frame, 1920 - c.leftEdge - 4, 1070), 0xE0C040));
    }
    // Fill cuts (1536 - 1080) / 2 = 228 rows off the top: the band (100 picture rows, 150
    // rows on the screen) is gone, and the screen's first row is picture row 160.
    player->SetPicturePosition(kPlacementFill);
    EXPECT_TRUE(Near(Rgb(Frame(0), 10, 0), 0xC03020));
    player->SetPicturePosition(kPlacementStretch);
    EXPECT_TRUE(Near(Rgb(Frame(0), 10, 100), 0xF0F0F0));  // the band: rows 0 to 105
    EXPECT_TRUE(Near(Rgb(Frame(0), 10, 110), 0xC03020));
}

TEST_F(PlayerRender, SlideChangeFadesThroughBlack) {
    Play(Document({Bmp(64, 36, 0xF08040), Bmp(64, 36, 0x40A0F0)}), 160, 90);
    player->SetPicturePosition(kPlacementFill);
    EXPECT_TRUE(Near(Rgb(Frame(0), 80, 45), 0xF08040));
    const Image fadingOut = Frame(10.5f);  // half-way through the first slide's fade-out
    EXPECT_TRUE(Near(Rgb(fadingOut, 80, 45), 0x784020, 4)) << std::hex << Rgb(fadingOut, 80, 45);
    EXPECT_TRUE(MatchesGolden("scene/fade-half", fadingOut, 4, 0.5));
    EXPECT_TRUE(Near(Rgb(Frame(11.5f), 80, 45), 0x000000));  // the change: black
    EXPECT_TRUE(Near(Rgb(Frame(13), 80, 45), 0x40A0F0));
}

TEST_F(PlayerRender, AMissingPictureStillDraws) {
    // Neither the document nor the (empty) library has the picture: the light draws nothing
    // where it would be, and the border around it; no crash.
    Play(Document({Bmp(4, 4, 0xFFFFFF)}, 0, false), 96, 54);
    player->SetPicturePosition(kPlacementFit);
    const Image frame = Frame(0);
    EXPECT_TRUE(Near(Rgb(frame, 48, 27), 0x000000) || Near(Rgb(frame, 48, 27), 0x404040));
}

TEST_F(PlayerRender, CameraDriftWithAFixedSeed) {
    Play(Document({Bmp(320, 180, 0xC03020, 0x20A040, 0x2040C0, 0xE0C040)}, 1), 320, 180);
    player->SetPicturePosition(kPlacementFit);
    ds_srand(4242);
    Image frame;
    for (int i = 0; i <= 90; ++i) frame = Frame(i / 10.0f);
    EXPECT_TRUE(MatchesGolden("scene/camera-drift", frame, 4, 0.5));
    // Zoomed by 1.2: the quadrant edges are no longer at the middle of the screen.
    EXPECT_FALSE(Near(Rgb(frame, 158, 88), 0xC03020) && Near(Rgb(frame, 162, 92), 0xE0C040));
}

TEST_F(PlayerRender, ThePlayersOwnLayoutDrawsFromTheStoredPicture) {
    // The example document stores its picture under a path that does not exist here.
    const std::filesystem::path examples = std::filesystem::path(LUMETRA_SOURCE_DIR) / "docs/examples";
    std::ifstream in(examples / "one-slide.json");
    const auto bytes = CompileJson(Json::parse(in), examples);
    Play(bytes, 320, 180);
    player->SetPicturePosition(kPlacementStretch);
    const Image frame = Frame(0);
    EXPECT_TRUE(Near(Rgb(frame, 160, 1), 0x283C8C, 8)) << std::hex << Rgb(frame, 160, 1);
    EXPECT_TRUE(MatchesGolden("scene/one-slide", frame, 4, 0.5));
}

}  // namespace
}  // namespace lumetra
