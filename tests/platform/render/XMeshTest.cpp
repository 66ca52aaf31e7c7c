// .x meshes read as the layers draw them: the file's own coordinates, winding and texture
// coordinates, frames applied, every mesh merged, faces of four corners split, the text and
// the binary encoding alike; and files that must be refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/render/XMesh.h"

namespace lumetra {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A framed triangle moved by (10, 20, 30), and a quad of four corners in a second frame.
const char* kTwoFrames = R"(xof 0303txt 0032
Frame Root {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 10.0,20.0,30.0,1.0;; }
  Mesh A {
    3;
    0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;2.0;0.0;;
    1;
    3;0,1,2;;
    MeshTextureCoords { 3; 0.0;0.25;, 1.0;0.25;, 0.0;0.75;; }
  }
}
Frame Other {
  Mesh B {
    4;
    0.0;0.0;5.0;, 1.0;0.0;5.0;, 1.0;1.0;5.0;, 0.0;1.0;5.0;;
    1;
    4;0,1,2,3;;
  }
}
)";

TEST(XMesh, TextFileKeepsItsCoordinatesAndWindingAndMergesEveryMesh) {
    std::string error;
    const auto mesh = LoadXMesh(Bytes(kTwoFrames), &error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->vertices.size(), 7u);
    const MeshVertex& a1 = mesh->vertices[1];
    EXPECT_FLOAT_EQ(a1.x, 11);
    EXPECT_FLOAT_EQ(a1.y, 20);
    EXPECT_FLOAT_EQ(a1.z, 30);
    EXPECT_FLOAT_EQ(a1.u, 1);
    EXPECT_FLOAT_EQ(a1.v, 0.25f);  // v counted from the top
    EXPECT_FLOAT_EQ(mesh->vertices[5].z, 5);
    // The triangle as written, then the quad split into a fan.
    EXPECT_EQ(mesh->indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    // Both faces lie in z planes: the normal is (b - a) × (c - a) of the face as written.
    EXPECT_FLOAT_EQ(mesh->vertices[0].nz, 1.0f);
    // The bounding sphere: centroid of the seven vertices, radius to the farthest.
    EXPECT_NEAR(mesh->centre.x, (10 + 11 + 10 + 0 + 1 + 1 + 0) / 7.0f, 1e-4);
    EXPECT_NEAR(mesh->radius, 19.93f, 0.01f);  // to (10, 22, 30)
}

// The binary encoding: tokens for names, braces, integer and float lists.
struct BinaryX {
    std::vector<uint8_t> bytes;
    BinaryX() { Raw("xof 0303bin 0032"); }
    void Raw(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
    void Word(uint16_t w) { bytes.push_back(uint8_t(w)), bytes.push_back(uint8_t(w >> 8)); }
    void Dword(uint32_t d) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(d >> (8 * i)));
    }
    void Name(const std::string& s) { Word(1), Dword(uint32_t(s.size())), Raw(s); }
    void Open() { Word(0x0A); }
    void Close() { Word(0x0B); }
    void Ints(const std::vector<uint32_t>& v) {
        Word(6), Dword(uint32_t(v.size()));
        for (uint32_t d : v) Dword(d);
    }
    void Floats(const std::vector<float>& v) {
        Word(7), Dword(uint32_t(v.size()));
        for (float f : v) {
            uint32_t d;
            std::memcpy(&d, &f, 4);
            Dword(d);
        }
    }
};

TEST(XMesh, BinaryFileReadsAsTheText) {
    BinaryX x;
    x.Name("Mesh"), x.Open();
    x.Ints({3});
    x.Floats({0, 0, 0, 4, 0, 0, 0, 4, 0});
    x.Ints({1, 3, 0, 1, 2});
    x.Name("MeshTextureCoords"), x.Open(), x.Ints({3}), x.Floats({0, 0, 1, 0, 0, 1}), x.Close();
    x.Close();
    std::string error;
    const auto mesh = LoadXMesh(x.bytes, &error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->vertices.size(), 3u);
    EXPECT_FLOAT_EQ(mesh->vertices[1].x, 4);
    EXPECT_FLOAT_EQ(mesh->vertices[2].y, 4);
    EXPECT_FLOAT_EQ(mesh->vertices[2].v, 1);
    EXPECT_EQ(mesh->indices, (std::vector<uint16_t>{0, 1, 2}));
}

std::string ManyVertices(int n) {
    std::string s = "xof 0303txt 0032\nMesh M {\n" + std::to_string(n) + ";\n";
    for (int i = 0; i < n; ++i) s += "0.0;0.0;" + std::to_string(i) + ".0;" + (i + 1 < n ? ",\n" : ";\n");
    // Every vertex is used by a face (unused ones are dropped on reading).
    s += std::to_string(n / 3) + ";\n";
    for (int f = 0; f < n / 3; ++f) {
        s += "3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," +
             std::to_string(3 * f + 2) + (f + 1 < n / 3 ? ";,\n" : ";;\n");
    }
    s += "}\n";
    return s;
}

TEST(XMesh, RefusesWhatCannotBeDrawn) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a mesh file", "this is not a mesh file at all, just words"},
        {"cut short", std::string(kTwoFrames).substr(0, 120)},
        {"no vertices", "xof 0303txt 0032\nMesh M {\n0;;\n0;;\n}\n"},
        {"a face past the vertices", "xof 0303txt 0032\nMesh M {\n3;\n0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;\n1;\n3;0,1,7;;\n}\n"},
        {"more vertices than 16-bit indices reach", ManyVertices(66000)},
        {"a count far past the numbers that follow", "xof 0303txt 0032\nMesh M {\n4000000;\n0.0;0.0;0.0;;\n1;\n3;0,0,0;;\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(LoadXMesh(Bytes(c.bytes), &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace lumetra
