#pragma once
// Checks a rendered image against its reference PNG in tests/golden/render. With the
// environment variable LUMETRA_UPDATE_GOLDENS=1 the reference is rewritten instead (look at
// it before committing). On a mismatch the rendered image and the difference image are
// written beside the test binary, under render-failures/.

#include <string>

#include <gtest/gtest.h>

#include "platform/render/Image.h"

namespace lumetra {

::testing::AssertionResult MatchesGolden(const std::string& name, const Image& image,
                                         int maxTolerance, double meanTolerance);

}  // namespace lumetra
