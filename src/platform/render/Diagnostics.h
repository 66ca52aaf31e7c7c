#pragma once
// One line on stderr for a failure the caller turns into a null object. Every creation
// function reports at most once per object it refuses; draw-time problems are reported once
// per object by their owner, never per frame.

#include <string_view>

namespace lumetra {

void ReportRenderError(std::string_view what, std::string_view detail);

}  // namespace lumetra
