#pragma once
// The resource library the player uses: the folder named by --library, else the one beside
// the player. A folder that is not there is said once (the scene plays without what the
// library would give: default pictures, borders, effects).

#include <optional>
#include <string>

#include "scene/ResourceLibrary.h"

namespace lumetra {

ResourceLibrary OpenPlayerLibrary(const std::optional<std::string>& folder);

}  // namespace lumetra
