// The assimp-free .x reader (the Windows build's LoadXMesh) against assimp's reading of the
// same files: every mesh of the resource library and files with what the library's lack
// (templates, materials, references, file normals, nested frames, quads).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/XMesh.h"
#include "platform/render/XMeshReader.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void ExpectSameMesh(std::span<const uint8_t> bytes, const std::string& what) {
    SCOPED_TRACE(what);
    std::string assimpError, ownError;
    const auto expected = LoadXMesh(bytes, &assimpError);
    const auto actual = ReadXMeshWithoutAssimp(bytes, &ownError);
    ASSERT_TRUE(expected) << assimpError;
    ASSERT_TRUE(actual) << ownError;
    ASSERT_EQ(actual->vertices.size(), expected->vertices.size());
    ASSERT_EQ(actual->indices, expected->indices);
    // A vertex whose faces cancel (a two-sided mesh: each triangle in both windings) has a
    // normal of rounding residue, which the last bit of a parsed number turns anywhere (assimp
    // rounds some decimals one bit off): its normal is not compared.
    std::vector<float> along(actual->vertices.size()), total(actual->vertices.size());
    std::vector<std::array<float, 3>> sum(actual->vertices.size());
    for (size_t i = 0; i + 2 < expected->indices.size(); i += 3) {
        const MeshVertex& a = expected->vertices[expected->indices[i]];
        const MeshVertex& b = expected->vertices[expected->indices[i + 1]];
        const MeshVertex& c = expected->vertices[expected->indices[i + 2]];
        const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const float wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
        const std::array<float, 3> n{uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx};
        for (int k = 0; k < 3; ++k) {
            const size_t v = expected->indices[i + k];
            total[v] += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int j = 0; j < 3; ++j) sum[v][j] += n[j];
        }
    }
    for (size_t i = 0; i < actual->vertices.size(); ++i) {
        const MeshVertex& a = actual->vertices[i];
        const MeshVertex& e = expected->vertices[i];
        const float length = std::sqrt(sum[i][0] * sum[i][0] + sum[i][1] * sum[i][1] + sum[i][2] * sum[i][2]);
        const int compared = length > 1e-3f * total[i] ? 8 : 5;
        const float got[] = {a.x, a.y, a.z, a.u, a.v, a.nx, a.ny, a.nz};
        const float want[] = {e.x, e.y, e.z, e.u, e.v, e.nx, e.ny, e.nz};
        for (int k = 0; k < compared; ++k) {
            ASSERT_NEAR(got[k], want[k], 1e-4f) << "vertex " << i << ", component " << k;
        }
    }
    EXPECT_NEAR(actual->radius, expected->radius, 1e-3f);
    EXPECT_NEAR(actual->centre.x, expected->centre.x, 1e-3f);
    EXPECT_NEAR(actual->centre.y, expected->centre.y, 1e-3f);
    EXPECT_NEAR(actual->centre.z, expected->centre.z, 1e-3f);
}

TEST(XMeshReader, ReadsTheResourceLibraryAsAssimpDoes) {
    const fs::path folder = fs::path(LUMETRA_BIN_DIR) / "common_res" / "DDS";
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int meshes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.size() < 4 || std::string(bytes.begin(), bytes.begin() + 4) != "xof ") continue;
        ExpectSameMesh(bytes, entry.path().string());
        ++meshes;
    }
    EXPECT_GT(meshes, 0);
}

TEST(XMeshReader, ReadsWhatTheLibraryLacksAsAssimpDoes) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"templates, a material list and a reference in a frame", R"(xof 0303txt 0032
template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }
Material Red { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
Frame Root {
  FrameTransformMatrix { 2.0,0.0,0.0,0.0, 0.0,2.0,0.0,0.0, 0.0,0.0,2.0,0.0, 1.0,0.0,0.0,1.0;; }
  Frame Inner {
    FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,3.0,0.0,1.0;; }
    Mesh Quad {
      4;
      -1.0;-1.0;0.0;, 1.0;-1.0;0.0;, 1.0;1.0;0.0;, -1.0;1.0;0.0;;
      1;
      4;0,1,2,3;;
      MeshMaterialList { 1; 1; 0;; { Red } }
      MeshTextureCoords { 4; 0.0;1.0;, 1.0;1.0;, 1.0;0.0;, 0.0;0.0;; }
    }
  }
}
)"},
        {"file normals keep the corners of a cube's faces apart", R"(xof 0303txt 0032
Mesh Corner {
  4;
  0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;, 0.0;0.0;1.0;;
  3;
  3;0,2,1;, 3;0,1,3;, 3;0,3,2;;
  MeshNormals { 3; 0.0;0.0;-1.0;, 0.0;-1.0;0.0;, -1.0;0.0;0.0;; 3; 3;0,0,0;, 3;1,1,1;, 3;2,2,2;; }
}
)"},
        {"shared corners without normals are joined", R"(xof 0303txt 0032
Mesh Fan {
  5;
  0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;, -1.0;0.5;0.0;;
  3;
  3;0,1,2;, 3;0,2,3;, 3;0,3,4;;
}
)"},
    };
    for (const auto& c : cases) ExpectSameMesh(Bytes(c.text), c.what);
}

// Broken files are refused or read, never read past: every cut of a text mesh and of a
// binary one, and binary lists whose counts run past the file's end.
TEST(XMeshReader, CutAndOverlongFilesAreRefusedCleanly) {
    const std::string text = R"(xof 0303txt 0032
Frame F { FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
  Mesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;;
    MeshNormals { 1; 0.0;0.0;1.0;; 1; 3;0,0,0;; }
    MeshTextureCoords { 3; 0.0;0.0;, 1.0;0.0;, 0.0;1.0;; } } }
)";
    std::vector<uint8_t> binary = Bytes("xof 0303bin 0032");
    const auto word = [&](uint16_t w) { binary.push_back(uint8_t(w)), binary.push_back(uint8_t(w >> 8)); };
    const auto dword = [&](uint32_t d) {
        for (int i = 0; i < 4; ++i) binary.push_back(uint8_t(d >> (8 * i)));
    };
    word(1), dword(4), binary.insert(binary.end(), {'M', 'e', 's', 'h'}), word(0x0A);
    word(6), dword(1), dword(3);
    word(7), dword(9);
    for (int i = 0; i < 9; ++i) dword(0x3F800000u);  // 1.0f
    word(6), dword(5), dword(1), dword(3), dword(0), dword(1), dword(2);
    word(0x0B);
    for (const std::vector<uint8_t>& whole : {Bytes(text), binary}) {
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            std::string error;
            const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
            if (!ReadXMeshWithoutAssimp(part, &error)) {
                EXPECT_FALSE(error.empty()) << cut;
            }
        }
    }
    // A float list that says it holds a billion numbers.
    std::vector<uint8_t> overlong = binary;
    // Its count: after the header (16), the name (10), the brace (2), the integer list (10)
    // and the float list's token (2).
    std::memcpy(&overlong[40], "\x00\xCA\x9A\x3B", 4);
    std::string error;
    EXPECT_FALSE(ReadXMeshWithoutAssimp(overlong, &error));
}

TEST(XMeshReader, RefusesTheCompressedEncodingsWithAReason) {
    std::string error;
    EXPECT_FALSE(ReadXMeshWithoutAssimp(Bytes(std::string("xof 0303tzip0032") + std::string(40, '\0')),
                                        &error));
    EXPECT_NE(error.find("compressed"), std::string::npos) << error;
}

}  // namespace
}  // namespace lumetra
