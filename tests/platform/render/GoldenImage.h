#pragma once
// Checks a rendered image against its reference PNG in tests/golden/. On a mismatch the
// rendered image and the difference image are written beside the test binary, under
// render-failures/. With the environment variable LUMETRA_UPDATE_GOLDENS=1 (see
// scripts/update-goldens.sh) a missing reference is written and one the image no longer
// matches is rewritten, saying by how much; references that still match are left alone.

#include <string>

#include <gtest/gtest.h>

#include "platform/render/Image.h"

namespace lumetra {

::testing::AssertionResult MatchesGolden(const std::string& name, const Image& image,
                                         int maxTolerance, double meanTolerance);

}  // namespace lumetra
