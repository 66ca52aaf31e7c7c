/*
 * Implements the golden-image check. It builds the reference path from the name, reads the
 * reference PNG and compares it with the rendered image. What happens next depends on whether
 * LUMETRA_UPDATE_GOLDENS is exactly "1". Without that, a missing reference or a difference outside
 * the tolerances fails. With it, a missing or mismatched reference is overwritten and the check
 * passes. On any mismatch the rendered image, and for equal sizes the difference image, are first
 * saved under render-failures.
 */
#include "GoldenImage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ImageCompare.h"

namespace lumetra {

::testing::AssertionResult MatchesGolden(const std::string& name, const Image& image,
                                         int maxTolerance, double meanTolerance) {
    // A name with a folder ("scene/fade") is relative to tests/golden; a plain one is a
    // render-layer scene.
    const std::string relative = name.find('/') == std::string::npos ? "render/" + name : name;
    // For example "fade" becomes <source>/tests/golden/render/fade.png and "scene/fade" becomes
    // <source>/tests/golden/scene/fade.png.
    std::string golden = std::string(LUMETRA_SOURCE_DIR) + "/tests/golden/" + relative + ".png";
    const char* update = std::getenv("LUMETRA_UPDATE_GOLDENS");
    // Any other value, such as "true" or "0", counts as not updating.
    const bool updating = update && std::string(update) == "1";
    std::string error;
    auto expected = ReadPng(golden, &error);
    if (!expected) {
        // When not updating, an unreadable reference fails with the reader's own message.
        if (!updating) return ::testing::AssertionFailure() << error;
        if (!WritePng(golden, image)) return ::testing::AssertionFailure() << "cannot write " << golden;
        std::printf("golden: new %s\n", golden.c_str());
        return ::testing::AssertionSuccess();
    }
    ImageDifference d = CompareImages(image, *expected);
    if (WithinTolerance(d, maxTolerance, meanTolerance)) return ::testing::AssertionSuccess();
    // Outside the tolerance: the image and its difference go to render-failures/ for a look.
    std::filesystem::path dir =
        std::filesystem::path(LUMETRA_BIN_DIR).parent_path() / "tests" / "render-failures";
    // Names with a folder need that folder under render-failures before anything can be written
    // there.
    std::filesystem::create_directories((dir / relative).parent_path());
    WritePng((dir / (relative + ".png")).string(), image);
    // CompareImages fills the difference image only when the sizes match, so there is nothing to
    // save otherwise.
    if (d.sameSize) WritePng((dir / (relative + "-diff.png")).string(), d.difference);
    if (updating) {
        // Only a reference the image no longer matches is rewritten, after saying by how much.
        if (!WritePng(golden, image)) return ::testing::AssertionFailure() << "cannot write " << golden;
        if (d.sameSize) {
            std::printf("golden: rewrote %s (max difference %d, mean %.3f; difference image %s)\n",
                        golden.c_str(), d.max, d.mean, (dir / (relative + "-diff.png")).string().c_str());
        } else {
            std::printf("golden: rewrote %s (its size changed)\n", golden.c_str());
        }
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure();
    // A size mismatch carries no max or mean, so only the size is reported.
    if (!d.sameSize) return failure << name << ": size differs from " << golden;
    return failure << name << ": max difference " << d.max << " (tolerance " << maxTolerance
                   << "), mean difference " << d.mean << " (tolerance " << meanTolerance
                   << "); image and difference written to " << dir.string();
}

}  // namespace lumetra
