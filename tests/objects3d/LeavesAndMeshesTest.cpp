// Falling leaves (drift, wrap-around, tumble and sway, the count), the resource manager's
// meshes from every source with the files it must refuse, and the light's mesh drawing as
// the recording device sees it.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "base/Random.h"
#include "lights/Light2D.h"
#include "objects3d/LeafFall.h"
#include "objects3d/MeshArrayConstructor.h"
#include "platform/render/XMesh.h"
#include "scene/DocResManager.h"
#include "scene/MeshEntry.h"
#include "scene/ResourceLibrary.h"
#include "scene/TextureFactory.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

namespace lumetra {
namespace {

// Width and height of the picture handed to every leaf; the wrap cases put leaves just past these
// edges.
constexpr float kW = 1000, kH = 600;

// Builds a falling-leaves layer with a direction, size 40 and a chosen drift. The block member is
// declared after the layer, so it refers to an already built member. Leaves made from it see later
// changes to the layer, which the change-rate test relies on.
struct Stream {
    explicit Stream(uint32_t direction, unsigned drift = 0) {
        // SetDirection is used rather than a plain field write, so the along and across vectors
        // are worked out from the angle as well.
        layer.SetDirection(direction);
        layer.stream.size.value = 40;
        layer.stream.drift.value = drift;
    }
    DS_3D_in_2D_array_Constructor layer;
    const DS_3D_in_2D_array_Constructor::StreamBlock& block = layer.stream;
};

// The placement matrix keeps its position in the translation row: _41 is x and _42 is y.
float X(const DS_SreamAnim& a) { return a.placement._41; }
float Y(const DS_SreamAnim& a) { return a.placement._42; }

TEST(LeafDrift, StraightDownAtTheBasePaceThenBackAboveTheTop) {
    // A fixed seed makes the random x chosen on wrap-around the same on every run.
    ds_srand(3);
    Stream down(270);
    DS_LeafFallAnim leaf(down.block, kW, kH);
    leaf.placement._41 = 300, leaf.placement._42 = 100;
    // With the leaf's last clock and the shared stream clock both at 0, raising the clock to 0.1
    // gives Drift an elapsed time of exactly a tenth of a second.
    g_streamClock = 0, leaf.lastClock = 0;
    g_streamClock = 0.1f;
    leaf.Drift();
    // Elapsed time × speed factor × 50 × 50; with a factor of 0.1 that is 0.1 × 0.1 × 2500 = 25
    // pixels straight down.
    const float base = 0.1f * leaf.speedFactor * 50 * 50;
    EXPECT_NEAR(X(leaf), 300, 1e-3);
    EXPECT_NEAR(Y(leaf), 100 + base, 1e-3);
    // Below the bottom (past half its size): back above the top at a random x, not moved.
    leaf.placement._42 = kH + 21;
    g_streamClock = 0.2f;
    leaf.Drift();
    EXPECT_FLOAT_EQ(Y(leaf), -20);
    EXPECT_GE(X(leaf), 0);
    EXPECT_LE(X(leaf), kW);
}

TEST(LeafDrift, WrapsAtEveryEdgeTheStreamLeavesBy) {
    const struct {
        uint32_t direction;
        float x, y;          // beyond the edge it flows out of
        // The ±20 wrap positions are half the size of 40. The other coordinate is drawn at random,
        // so NAN skips its check.
        float wrapX, wrapY;  // where it comes back (NAN: random along that edge)
    } cases[] = {
        {0, kW + 25, 300, -20, NAN},   // right → left edge
        {180, -25, 300, kW + 20, NAN}, // left → right edge
        {90, 500, -25, NAN, kH + 20},  // up → bottom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        Stream s(c.direction);
        DS_SreamAnim leaf(s.block, kW, kH);
        leaf.placement._41 = c.x, leaf.placement._42 = c.y;
        leaf.lastClock = 0, g_streamClock = 0.05f;
        leaf.Drift();
        if (!std::isnan(c.wrapX)) {
            EXPECT_FLOAT_EQ(X(leaf), c.wrapX);
        }
        if (!std::isnan(c.wrapY)) {
            EXPECT_FLOAT_EQ(Y(leaf), c.wrapY);
        }
    }
}

TEST(LeafDrift, APauseMovesAtMostAFifthOfASecond) {
    Stream right(0);
    DS_SreamAnim leaf(right.block, kW, kH);
    leaf.placement._41 = 100, leaf.placement._42 = 300;
    // One whole second since the last drift, but the expected move below uses only 0.2 seconds of
    // it.
    leaf.lastClock = 10, g_streamClock = 11;  // a second's pause
    leaf.Drift();
    EXPECT_NEAR(X(leaf) - 100, 0.2f * leaf.speedFactor * 50 * 50, 1e-3);
    // 0.07 to 0.13 of the speed: 175 to 325 pixels a second at speed 50.
    EXPECT_GE(leaf.speedFactor, 0.07f);
    EXPECT_LE(leaf.speedFactor, 0.13f);
}

TEST(LeafDrift, ChangeRateZeroNeverChangesTheDrift) {
    // The drift is 50 and the change rate is left at its default. A hundred drifts ten seconds
    // apart must leave d bit for bit unchanged.
    Stream s(270, 50);
    DS_SreamAnim leaf(s.block, kW, kH);
    const float d = leaf.d;
    for (float t = 0; t < 1000; t += 10) {
        g_streamClock = t;
        leaf.Drift();
    }
    EXPECT_EQ(leaf.d, d);
    s.layer.stream.changeRate.value = 10;  // now and then
    int changes = 0;
    // About 5000 steps of 0.2 seconds. Any step that moves lastChange counts as a change, so one
    // change is enough to pass.
    for (float t = 1000; t < 2000; t += 0.2f) {
        g_streamClock = t;
        const float before = leaf.lastChange;
        leaf.Drift();
        changes += leaf.lastChange != before;
    }
    EXPECT_GT(changes, 0);
}

TEST(LeafTumble, DriftZeroFreezesTheSwayAndSpinZeroTheTumble) {
    ds_srand(5);
    Stream s(270, 0);
    s.layer.stream.spin.value = 0;
    DS_LeafFallAnim leaf(s.block, kW, kH);
    const float swayY = leaf.swayY.angle, tumbleX = leaf.tumbleX.angle;
    DS_Frame frame;
    // bounds[0] is the bounding radius. Size 40 over radius 10 gives the scale of 2 checked below,
    // as 40 / (2 × 10).
    frame.bounds[0] = 10;
    for (int i = 1; i <= 5; ++i) {
        g_streamClock = i * 0.1f;
        leaf.Apply(frame);
    }
    EXPECT_EQ(leaf.swayY.angle, swayY);
    EXPECT_EQ(leaf.tumbleX.angle, tumbleX);
    // The tumble rates lie in 7..10 degrees either way.
    for (const auto* t : {&leaf.tumbleX, &leaf.tumbleY, &leaf.tumbleZ}) {
        EXPECT_GE(std::fabs(t->rate), 7);
        EXPECT_LE(std::fabs(t->rate), 10);
    }
    // Size 40 over a bounding radius of 10: the mesh is scaled by 2; the leaf stands at its
    // stream position (the sway's 50-unit arm turned by at most 7 degrees each way).
    EXPECT_NEAR(std::hypot(frame.world._11, frame.world._12, frame.world._13), 2, 1e-4);
    // The tolerance is the sway arm's largest sideways reach, 50 × sin 7°, about 6.1 pixels, plus
    // a little.
    EXPECT_NEAR(frame.world._41, X(leaf), 50 * std::sin(7 * 3.1416f / 180) + 1e-3);
}

TEST(LeafTumble, AMeshWithoutSizeIsScaledToNothingNotToInfinity) {
    Stream s(270, 20);
    DS_LeafFallAnim leaf(s.block, kW, kH);
    // A default frame has radius 0. Dividing the size by it would give infinity, so the leaf must
    // give a scale of 0 instead.
    DS_Frame frame;  // bounding radius 0: no mesh loaded
    g_streamClock = 0.1f;
    leaf.Apply(frame);
    for (float v : {frame.world._11, frame.world._22, frame.world._41, frame.world._42}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(frame.world._11, 0);
}

TEST(LeafLayer, MakesItsCountOnceUpToTheCeilingAndDrawsNothingWithoutAMesh) {
    test::TestScene scene;
    // Counts of 100000 and 4000000000 both stop at kMax3DInstances. The second is beyond the int
    // range.
    for (const auto& [count, made] : {std::pair{5u, 5u}, {0u, 0u}, {100000u, kMax3DInstances},
                                      {4000000000u, kMax3DInstances}}) {
        SCOPED_TRACE(count);
        DS_3D_in_2D_array_Constructor layer;
        layer.count.value = count;
        layer.stream.size.value = 30;
        auto object = layer.CreateObject(scene.scene);
        auto& leaves = static_cast<DS_3D_in_2D_array&>(*object);
        EXPECT_EQ(leaves.MeshObject().children.size(), made);
        EXPECT_TRUE(object->HasNothingToDraw());  // the test scene has no resources
        object->Update(0.1);
        if (made == 5) {
            // A later count changes nothing on the running layer.
            static_cast<DS_3D_in_2D_array_Constructor*>(object->Description())->count.SetValue(9);
            EXPECT_EQ(leaves.MeshObject().children.size(), 5u);
        }
    }
}

// ---- meshes from the resource manager ----

const char* kTriangle = R"(xof 0303txt 0032
Mesh T {
  3;
  0.0;0.0;0.0;, 10.0;0.0;0.0;, 0.0;10.0;0.0;;
  1;
  3;0,1,2;;
}
)";

// Wraps raw bytes as a stored file block. A non-empty path with empty bytes makes the block stand
// for a regular file instead, as the elsewhere.x entry does.
FileBlock Block(const std::string& bytes, const ds_string& path = u"") {
    FileBlock block;
    block.bytes = ByteBlock(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    block.filePath = path;
    return block;
}

class Meshes : public ::testing::Test {
protected:
    Meshes() {
        // Library lookups by ident read files named by that number under DDS, so idents 68 and 69
        // resolve to the files written here.
        std::filesystem::create_directories(dir / "DDS");
        Write(dir / "DDS/68", kTriangle);
        // A mesh with no vertices and no faces, which MeshFor must turn down.
        Write(dir / "DDS/69", "xof 0303txt 0032\nMesh M {\n0;;\n0;;\n}\n");  // no vertices
        Write(dir / "loose.x", kTriangle);
        // A file of 500 MB (sparse: it takes no room) that must be refused unread.
        std::filesystem::resize_file(Write(dir / "huge.x", kTriangle), 500u << 20);
        resources.storedFiles.push_back({{u"C:\\leaf.x", 7}, {Block(kTriangle)}});
        resources.storedFiles.push_back({{u"C:\\broken.x", 8}, {Block("xof 0303txt 0032\nMesh {")}});
        resources.storedFiles.push_back({{u"C:\\elsewhere.x", 9}, {Block("", Utf8ToUtf16(dir / "loose.x"))}});
        // Called once all three stored entries are in place.
        resources.LoadStored(scene.device, textures, library);
    }
    static std::string Write(const std::string& path, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is fully
        // written before any resize_file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Members start in this order: the library needs the folder, and the texture factory needs
    // both the device and the library.
    test::TempDir dir;
    test::TestScene scene;
    ResourceLibrary library{dir.Path()};
    TextureFactory textures{scene.device, library};
    DS_DocResManager resources;
};

TEST_F(Meshes, FromTheDocumentTheLibraryOrARegularFileOncePerReference) {
    const struct {
        const char* what;
        FileKey key;
        bool loads;
    } cases[] = {
        {"stored", {u"C:\\leaf.x", 7}, true},
        {"stored block naming a regular file", {u"C:\\elsewhere.x", 9}, true},
        {"library", {u"common_res.dll", 68}, true},
        {"regular file", {Utf8ToUtf16(dir / "loose.x"), 1}, true},
        {"stored bytes that do not parse", {u"C:\\broken.x", 8}, false},
        {"library mesh without vertices", {u"common_res.dll", 69}, false},
        {"library mesh missing", {u"common_res.dll", 99}, false},
        {"a folder", {Utf8ToUtf16(dir.Path()), 1}, false},
        {"a regular file of 500 MB", {Utf8ToUtf16(dir / "huge.x"), 1}, false},
        {"nothing", {u"", 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto mesh = resources.MeshFor(c.key);
        EXPECT_EQ(mesh != nullptr, c.loads);
        // Only meshes that load are checked further. Every one of them is the one-face triangle.
        if (!mesh) continue;
        EXPECT_EQ(mesh->vertexCount, 3u);
        EXPECT_EQ(mesh->faceCount, 1u);
        // Asking again must return the same shared pointer, not a second parse.
        EXPECT_EQ(resources.MeshFor(c.key), mesh);  // cached
    }
}

TEST_F(Meshes, LayersNameThemByFileName) {
    EXPECT_TRUE(resources.MeshForName("C:\\leaf.x"));
    EXPECT_TRUE(resources.MeshForName("leaf.x"));  // the file name alone
    // Both slash kinds separate the library name from the ident.
    EXPECT_TRUE(resources.MeshForName("common_res.dll\\68"));
    EXPECT_TRUE(resources.MeshForName("common_res.dll/68"));
    EXPECT_FALSE(resources.MeshForName("nothing.x"));
    EXPECT_FALSE(resources.MeshForName(""));
    EXPECT_FALSE(resources.MeshForName("common_res.dll\\123456789"));
}

TEST_F(Meshes, TheLightDrawsEachPartWithItsCullingAndTranslucentOnesFromBothSides) {
    DS_2D_Light light;
    light.SetScene(&scene.scene);
    MeshEntry entry;
    entry.mesh = resources.MeshFor(FileKey{u"C:\\leaf.x", 7});
    entry.texture = scene.device.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    DS_Frame front, back;
    back.frontFace = false;
    entry.parts = {&front, &back};
    constexpr double kCcw = D3DCULL_CCW, kCw = D3DCULL_CW;
    // Keeps the last cull mode set and records it at each indexed draw. A draw before any cull
    // setting records -1. The call log is cleared afterwards, so each check sees only calls since
    // the previous one.
    const auto culls = [&] {
        std::vector<double> out;
        double cull = -1;
        for (const auto& call : scene.device.Calls()) {
            if (call.name == "SetRenderState" && call.args[0] == double(D3DRS_CULLMODE)) cull = call.args[1];
            if (call.name == "DrawIndexedPrimitive") out.push_back(cull);
        }
        scene.device.ClearCalls();
        return out;
    };
    light.DrawMeshParts(entry);
    // A front-facing part is drawn with CCW culling and a back-facing part with CW.
    EXPECT_EQ(culls(), (std::vector<double>{kCcw, kCw}));
    entry.translucent = true;
    light.DrawMeshParts(entry);
    // A translucent entry draws each part twice, its own culling first and then the opposite one.
    EXPECT_EQ(culls(), (std::vector<double>{kCcw, kCw, kCw, kCcw}));
    light.DrawMeshPartsTwoSided(entry);
    // Two-sided drawing goes CCW then CW for every part, whichever way it faces, and leaves
    // culling off afterwards.
    EXPECT_EQ(culls(), (std::vector<double>{kCcw, kCw, kCcw, kCw}));
    DWORD cull = 0, lighting = 1;
    scene.device.GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));
    // Without a texture or a mesh nothing is drawn.
    MeshEntry noTexture = entry;
    noTexture.texture.reset();
    light.DrawMeshParts(noTexture);
    EXPECT_TRUE(culls().empty());
    MeshEntry noMesh = entry;
    noMesh.mesh.reset();
    light.DrawMeshPartsTwoSided(noMesh);
    EXPECT_TRUE(culls().empty());
    scene.device.GetRenderState(D3DRS_LIGHTING, &lighting);
    // Lighting is back at TRUE after all the drawing calls above.
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));  // the device's default, put back
}

}  // namespace
}  // namespace lumetra
