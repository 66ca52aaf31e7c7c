#pragma once
// The example documents of scenes/examples/, compiled from their JSON form as a user would
// compile them (tests that include this link the document tool's library).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DocTool.h"

namespace lumetra::test {

// The document of scenes/examples/<name>.json; empty (with a test failure) when it cannot be
// read.
inline std::vector<uint8_t> ExampleDocument(const std::string& name) {
    const std::filesystem::path path =
        std::filesystem::path(LUMETRA_SOURCE_DIR) / "scenes/examples" / (name + ".json");
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return CompileJson(Json::parse(in), path.parent_path());
}

}  // namespace lumetra::test
