#pragma once
// Small pictures and a resource library of their own for tests.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <filesystem>
#include <fstream>
#include <vector>

#include "document/ArchiveVisitors.h"
#include "document/FileBlock.h"
#include "support/TempDir.h"

namespace lumetra::test {

// A 24-bit BMP of one colour (0xRRGGBB), or with a different colour in each quadrant, and
// optionally a band of another colour over its top rows.
inline std::vector<uint8_t> Bmp(uint32_t width, uint32_t height, uint32_t topLeft,
                                uint32_t topRight = 0xFFFFFFFF, uint32_t bottomLeft = 0xFFFFFFFF,
                                uint32_t bottomRight = 0xFFFFFFFF, uint32_t bandRows = 0,
                                uint32_t bandColour = 0) {
    if (topRight == 0xFFFFFFFF) topRight = bottomLeft = bottomRight = topLeft;
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const uint32_t size = 54 + rowBytes * height;
    std::vector<uint8_t> b(size, 0);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    b[26] = 1, b[28] = 24;
    put32(34, rowBytes * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t row = height - 1 - y;  // bottom-up rows
        for (uint32_t x = 0; x < width; ++x) {
            const bool top = y < height / 2, left = x < width / 2;
            uint32_t c = top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
            if (y < bandRows) c = bandColour;
            uint8_t* p = &b[54 + row * rowBytes + x * 3];
            p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
        }
    }
    return b;
}

// A picture resource of the library: a count, then one file block a frame.
inline std::vector<uint8_t> PictureResource(const std::vector<std::vector<uint8_t>>& frames) {
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    int32_t count = static_cast<int32_t>(frames.size());
    archive.WriteInt(&count);
    for (const auto& frame : frames) {
        FileBlock block;
        block.bytes = frame;
        archive.WriteFileRecord(&block);
    }
    return sink.Take();
}

// A library directory of its own under the temporary folder (a fresh name each time, so
// tests running side by side never share one), removed with the object.
class TempLibrary {
public:
    explicit TempLibrary(const std::string& name) {
        dir_ = MakeFreshTempDirectory("lumetra-test-" + name + "-");
        std::filesystem::create_directories(dir_ / "DDS");
        std::filesystem::create_directories(dir_ / "RCDATA");
    }
    ~TempLibrary() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TempLibrary(const TempLibrary&) = delete;
    TempLibrary& operator=(const TempLibrary&) = delete;
    void Put(const char* type, int number, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(dir_ / type / std::to_string(number), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace lumetra::test
