// Fuzz target for the picture decoder (PNG, JPEG, BMP and our DDS reader): any bytes either
// decode to a picture whose pixels fill its size, or are refused with a message; never a
// crash, an out-of-bounds read or an unbounded allocation.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumetra;
    std::string error;
    const auto decoded = DecodeImage(std::span<const uint8_t>(data, size), &error);
    if (!decoded) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const Image& image = decoded->image;
    if (image.width == 0 || image.height == 0 || image.width > kMaxTextureSize ||
        image.height > kMaxTextureSize) {
        std::abort();
    }
    if (image.pixels.size() < size_t{image.Pitch()} * image.height) std::abort();
    return 0;
}
