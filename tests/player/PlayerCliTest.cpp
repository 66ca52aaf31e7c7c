// The player's command line as a user meets it: options, exit status, messages, and the
// fallbacks for a broken document, a missing or damaged library and pictures that do not
// decode.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/Pictures.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/SlideDocuments.h"
#include "lights/Light2D.h"
#include "particles/FXParticleSystemCtrl.h"
#include "platform/render/Image.h"
#include "show/ClassTable.h"
#include "show/Document.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

using Outcome = test::ProgramRun;
using Args = std::vector<std::string>;

const std::string kPlayer = std::string(LUMETRA_BIN_DIR "/lumetra") + test::kProgramSuffix;
const std::string kDocTool = std::string(LUMETRA_BIN_DIR "/lumetra-doc") + test::kProgramSuffix;

class PlayerCli : public ::testing::Test {
protected:
    // Each test in a fresh folder of its own, removed with the fixture.
    test::TempDir temp;
    fs::path dir{temp.Path()};

    // Small frames drawn offscreen: the runs of most tests.
    static Args Headless(unsigned frames, Args more = {}) {
        Args args{"--headless", "--frames", std::to_string(frames), "--size", "32x18"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    Outcome Player(const Args& args, const std::string& program = kPlayer) {
        return test::RunProgram(program, args);
    }
    std::string File(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // The centre pixel (0xRRGGBB) of a frame the player wrote.
    uint32_t Centre(const std::string& png) {
        std::string error;
        auto image = ReadPng(png, &error);
        EXPECT_TRUE(image) << error;
        if (!image) return 0;
        const uint8_t* p = &image->pixels[(image->height / 2) * image->Pitch() + (image->width / 2) * 4];
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
};

using test::OnePictureDocument;

TEST_F(PlayerCli, OptionsAndUsage) {
    // What the player prints reaches the caller (on Windows too, where it is a program
    // without a console of its own).
    const Outcome help = Player({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: lumetra", 0), 0u) << help.out;
    const Outcome version = Player({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("lumetra ", 0), 0u) << version.out;
    const Args bad[] = {{"--frobnicate"}, {"--size", "0x10"}, {"--size", "12"}, {"--frames", "0"},
                        {"--frames", "x"}, {"--time-step", "-1"}, {"--picture-position", "tiled"},
                        {"--seed"}, {"a", "b"}};
    for (const Args& args : bad) {
        SCOPED_TRACE(args[0]);
        const Outcome run = Player(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: lumetra"), std::string::npos) << run.err;
    }
}

#ifndef _WIN32
// Without a display the desktop and the window cannot be shown: the player says so instead
// of rendering offscreen as if it had worked; nor can the desktop of a Wayland session whose
// compositor cannot be reached (or offers no background layer). (Windows always has its
// desktop: there is nothing to refuse.)
TEST_F(PlayerCli, ModesThatNeedADisplayRefuseWithoutOne) {
    for (const char* mode : {"", "--window"}) {
        SCOPED_TRACE(mode);
        const test::ScopedEnv x("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
            type("XDG_SESSION_TYPE", nullptr);
        Args args{"--frames", "1", "--size", "32x18"};
        if (*mode) args.insert(args.begin(), mode);
        const Outcome run = Player(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "lumetra: no display; use --headless to render offscreen\n");
    }
    // A Wayland session (with or without XWayland) without a reachable compositor is refused
    // for the desktop, by name, before any running player is asked to leave.
    struct Session {
        const char* display;  // nullptr: unset
        const char* wayland;
        const char* type;
    };
    for (const Session& session : {Session{nullptr, "wayland-0", nullptr}, Session{":99", nullptr, "wayland"}}) {
        SCOPED_TRACE(session.wayland ? "WAYLAND_DISPLAY" : "XDG_SESSION_TYPE");
        const test::ScopedEnv x("DISPLAY", session.display), wayland("WAYLAND_DISPLAY", session.wayland),
            type("XDG_SESSION_TYPE", session.type);
        const Outcome run = Player({"--frames", "1"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Wayland session"), std::string::npos) << run.err;
    }
}
#endif

// "-d" beside other arguments is no delay and no mistake: the player starts as it would
// without it.
TEST_F(PlayerCli, DashDBesideOtherArgumentsStartsNormally) {
    const std::string shot = (dir / "shot.png").string();
    for (const Args& args : {Args{"-d", "--headless"}, Args{"--headless", "-d"}}) {
        SCOPED_TRACE(args[0]);
        Args all = args;
        all.insert(all.end(), {"--frames", "1", "--size", "32x18", "--screenshot", shot});
        const Outcome run = Player(all);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(shot));
        fs::remove(shot);
    }
}

TEST_F(PlayerCli, DocumentsThatCannotBeReadAreRefusedWithTheMessage) {
    const auto good = OnePictureDocument(test::Bmp(8, 8, 0x336699));
    std::vector<uint8_t> cut(good.begin(), good.begin() + 100);
    std::vector<uint8_t> garbage(500, 0x41);
    for (const std::string& path : {File("cut.lumetra", cut), File("garbage.lumetra", garbage),
                                    (dir / "absent.lumetra").string(), dir.string()}) {
        SCOPED_TRACE(path);
        const Outcome run = Player(Headless(1, {path}));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind("Lumetra Manager: Cannot open file: Wrong file format.\n", 0), 0u) << run.err;
    }
    const Outcome cutRun = Player(Headless(1, {File("cut2.lumetra", cut)}));
    EXPECT_NE(cutRun.err.find("at byte"), std::string::npos) << cutRun.err;
}

// On the desktop a document that cannot be read is also shown to the user in the message
// box, which waits for an answer; scripts leave it out with --no-tray (the message is on
// stderr alone, and the player ends at once). The desktop test looks at the box itself.
TEST_F(PlayerCli, NoTrayRefusesADocumentOnTheDesktopWithoutTheMessageBox) {
    std::vector<std::string> documents{(dir / "absent.lumetra").string()};
#ifdef _WIN32
    // Windows always has its desktop: a document that is there but does not read is refused
    // there too, before the window is made (on Linux, only with a display).
    const auto good = OnePictureDocument(test::Bmp(8, 8, 0x336699));
    documents.push_back(File("cut.lumetra", std::vector<uint8_t>(good.begin(), good.begin() + 100)));
#endif
    for (const std::string& path : documents) {
        SCOPED_TRACE(path);
        const Outcome run = test::RunProgram(kPlayer, {"--no-tray", path}, std::chrono::seconds(60));
        EXPECT_FALSE(run.timedOut) << "the player waited (a message box?)";
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind("Lumetra Manager: Cannot open file: Wrong file format.\n", 0), 0u) << run.err;
    }
#ifdef _WIN32
    // Without it the player waits on the box until someone answers: here, until the limit.
    const Outcome waiting = test::RunProgram(kPlayer, {documents.back()}, std::chrono::seconds(15));
    EXPECT_TRUE(waiting.timedOut) << "status " << waiting.status << ": " << waiting.err;
#endif
}

TEST_F(PlayerCli, OutputsThatCannotBeWrittenAreSaidAndFail) {
    File("file", {1});
#ifdef _WIN32
    const std::string none = (dir / "file" / "none").string();  // a folder under a file
#else
    const std::string none = "/proc/none";
#endif
    const Args cases[] = {{"--out", none}, {"--screenshot", none + "/shot.png"}, {"--preview", none + "/sheet.png"},
                          {"--out", (dir / "file").string()}, {"--screenshot", (dir / "file" / "x.png").string()}};
    for (const Args& option : cases) {
        SCOPED_TRACE(option[0] + " " + option[1]);
        const Outcome outcome = Player(Headless(1, option));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find("lumetra: cannot"), std::string::npos) << outcome.err;
    }
    // A frame that cannot be written in the middle of a run (its name is taken by a folder):
    // the frames are written on a writer thread, and the run still ends with the failure.
    fs::create_directories(dir / "frames/frame-00002.png");
    const Outcome midway = Player(Headless(6, {"--out", (dir / "frames").string()}));
    EXPECT_EQ(midway.status, 1);
    EXPECT_NE(midway.err.find("frame-00002.png"), std::string::npos) << midway.err;
    EXPECT_TRUE(fs::exists(dir / "frames/frame-00001.png"));
}

TEST_F(PlayerCli, PlaysWithoutALibraryAndWithPicturesThatDoNotDecode) {
    const std::string shot = (dir / "shot.png").string();
    // The demo with no library: its picture is missing, the frame is written all the same,
    // and the player says which folder it looked in.
    const Outcome noLibrary = Player(Headless(2, {"--library", (dir / "none").string(), "--screenshot", shot}));
    EXPECT_EQ(noLibrary.status, 0);
    EXPECT_NE(noLibrary.err.find("no resource library in " + (dir / "none").string()), std::string::npos)
        << noLibrary.err;
    EXPECT_TRUE(fs::exists(shot));
    // A library whose files are garbage.
    fs::create_directories(dir / "lib/DDS");
    File("lib/DDS/5", {1, 2, 3});
    File("lib/DDS/6", std::vector<uint8_t>(100, 0xFF));
    EXPECT_EQ(Player(Headless(2, {"--library", (dir / "lib").string()})).status, 0);
    // A stored picture whose bytes are not an image.
    const auto doc = File("bad-picture.lumetra", OnePictureDocument({0x89, 'P', 'N', 'G', 0, 0}));
    EXPECT_EQ(Player(Headless(2, {doc})).status, 0);
    // And a good one shows its colour.
    const auto good = File("good.lumetra", OnePictureDocument(test::Bmp(8, 8, 0x336699)));
    EXPECT_EQ(Player(Headless(1, {"--screenshot", shot, good})).status, 0);
    EXPECT_EQ(Centre(shot), 0x336699u);
}

// A document whose slide shows a stored picture through `light`, with `layers` over it.
std::vector<uint8_t> LightDocument(std::shared_ptr<DS_2D_Light> light,
                                   std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers = {}) {
    SceneDocument doc;
    auto slide = std::make_shared<DS_SlideContainer>();
    light->picture.path = u"C:\\p.bmp";
    light->picture.ident = 3;
    slide->light = std::move(light);
    slide->layers = std::move(layers);
    doc.root->slides.push_back(slide);
    doc.resources->storedImages.push_back(
        {{u"C:\\p.bmp", 3}, {{0, u"", test::Bmp(8, 8, 0x336699), u""}}});
    return WriteDocument(doc);
}

TEST_F(PlayerCli, EveryClassLoadsAndPlaysShowingItsPicture) {
    // Each light class shows its slide's picture; every layer class at its defaults rides on
    // the last document. Classes whose drawing is not built yet are listed once.
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers;
    std::vector<std::shared_ptr<DS_2D_Light>> lights;
    std::set<std::string> notDrawn;
    for (const ClassRow& row : ClassTable()) {
        if (!row.Built() || row.registry == ClassRegistry::kSlide) continue;
        auto item = row.create();
        if (row.registry == ClassRegistry::kLight) {
            lights.emplace_back(static_cast<DS_2D_Light*>(item.release()));
            if (!lights.back()->DrawsItsKind()) notDrawn.insert(Utf16ToUtf8(row.name));
        } else {
            // A layer with a centre of its own (an explosion is a fireball 250 pixels wide at
            // its defaults) stands off the picture, whose centre is checked.
            if (auto* centred = dynamic_cast<DS_StatBaseFXCtrl*>(item.get())) {
                centred->centre.value = {-1000, -1000, 0};
            }
            layers.emplace_back(static_cast<DS_ABObj_Constructor*>(item.release()));
        }
    }
    ASSERT_GT(lights.size(), 1u);
    // The layers ride on a plain light of their own after every light class: at their
    // defaults some of them cover the small picture (a clock 400 pixels wide, butterfly
    // bodies), so that document's picture is not looked for.
    lights.push_back(std::make_shared<DS_2D_Light>());
    const std::string shot = (dir / "shot.png").string();
    for (size_t i = 0; i < lights.size(); ++i) {
        const std::string name = Utf16ToUtf8(lights[i]->ClassName());
        SCOPED_TRACE(name);
        const bool last = i + 1 == lights.size();
        const auto doc = File(name + ".lumetra", LightDocument(lights[i], last ? std::move(layers)
                                                                                : decltype(layers){}));
        const Outcome check = Player({"check", doc}, kDocTool);
        EXPECT_EQ(check.status, 0) << check.err;
        const Outcome play =
            Player(Headless(1, {"--screenshot", shot, doc}));
        EXPECT_EQ(play.status, 0) << play.err;
        // The water's specular highlight may brighten the picture a little.
        const uint32_t centre = Centre(shot);
        for (int shift : {0, 8, 16}) {
            if (last) break;
            const int got = int((centre >> shift) & 0xFF), want = int((0x336699u >> shift) & 0xFF);
            EXPECT_LE(std::abs(got - want), 8) << std::hex << centre;
        }
        if (last) {
            // At most one line names the classes not drawn yet (every class draws by now).
            const auto at = play.err.find("not drawn yet");
            if (at != std::string::npos) {
                EXPECT_EQ(play.err.find("not drawn yet", at + 1), std::string::npos) << play.err;
            }
        } else if (notDrawn.contains(name)) {
            EXPECT_NE(play.err.find(name), std::string::npos) << play.err;
        }
    }
}

TEST_F(PlayerCli, APackedPlayerPlaysItsDocument) {
    const auto doc = File("red.lumetra", OnePictureDocument(test::Bmp(8, 8, 0xCC2211)));
    // A player program's name ends as this system's programs do (".exe" on Windows).
    const auto program = [&](const std::string& name) { return (dir / (name + test::kProgramSuffix)).string(); };
    const std::string packed = program("packed");
    const Outcome pack = Player({"pack", doc, "-o", packed}, kDocTool);  // the player beside the tool
    ASSERT_EQ(pack.status, 0) << pack.err;
    const std::string shot = (dir / "packed.png").string();
    EXPECT_EQ(Player(Headless(1, {"--screenshot", shot}), packed).status, 0);
    EXPECT_EQ(Centre(shot), 0xCC2211u);
    // Packing again replaces the document instead of stacking a second one.
    const auto blue = File("blue.lumetra", OnePictureDocument(test::Bmp(8, 8, 0x1122CC)));
    const std::string packed2 = program("packed2");
    ASSERT_EQ(Player({"pack", blue, "-o", packed2, "--player", packed}, kDocTool).status, 0);
    EXPECT_EQ(fs::file_size(packed2) - fs::file_size(packed), fs::file_size(blue) - fs::file_size(doc));
    EXPECT_EQ(Player(Headless(1, {"--screenshot", shot}), packed2).status, 0);
    EXPECT_EQ(Centre(shot), 0x1122CCu);
    // A broken document is not packed.
    const std::string packed3 = program("packed3");
    EXPECT_EQ(Player({"pack", File("bad.lumetra", {1, 2, 3}), "-o", packed3}, kDocTool).status, 1);
    EXPECT_FALSE(fs::exists(packed3));
}

}  // namespace
}  // namespace lumetra
