#include "GoldenImage.h"

#include <cstdlib>
#include <filesystem>

#include "ImageCompare.h"

namespace lumetra {

::testing::AssertionResult MatchesGolden(const std::string& name, const Image& image,
                                         int maxTolerance, double meanTolerance) {
    std::string golden = std::string(LUMETRA_SOURCE_DIR) + "/tests/golden/render/" + name + ".png";
    const char* update = std::getenv("LUMETRA_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        if (!WritePng(golden, image))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess();
    }
    std::string error;
    auto expected = ReadPng(golden, &error);
    if (!expected) return ::testing::AssertionFailure() << error;
    ImageDifference d = CompareImages(image, *expected);
    if (WithinTolerance(d, maxTolerance, meanTolerance)) return ::testing::AssertionSuccess();
    std::filesystem::path dir =
        std::filesystem::path(LUMETRA_BIN_DIR).parent_path() / "tests" / "render-failures";
    std::filesystem::create_directories(dir);
    WritePng((dir / (name + ".png")).string(), image);
    if (d.sameSize) WritePng((dir / (name + "-diff.png")).string(), d.difference);
    auto failure = ::testing::AssertionFailure();
    if (!d.sameSize) return failure << name << ": size differs from " << golden;
    return failure << name << ": max difference " << d.max << " (tolerance " << maxTolerance
                   << "), mean difference " << d.mean << " (tolerance " << meanTolerance
                   << "); image and difference written to " << dir.string();
}

}  // namespace lumetra
