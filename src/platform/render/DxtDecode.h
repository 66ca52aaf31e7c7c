#pragma once
// Decoding of DXT1, DXT3 and DXT5 blocks to RGBA, for builds without libsquish (the Windows
// cross-build: no mingw package has it). Gives the same bytes as squish::DecompressImage.

#include <cstdint>

namespace lumetra {

enum class DxtKind { Dxt1, Dxt3, Dxt5 };

// Decodes a width × height image from its blocks (4 × 4 pixels each, 8 bytes for DXT1 and 16
// for DXT3/5, row by row) into rgba (width × height × 4 bytes). The caller checks that the
// blocks are all there.
void DecodeDxtImage(uint8_t* rgba, int width, int height, const uint8_t* blocks, DxtKind kind);

}  // namespace lumetra
