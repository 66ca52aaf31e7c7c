/*
 * Formats a failure as one prefixed "what: detail" line and writes it to stderr with a single
 * fputs.
 */
#include "platform/render/Diagnostics.h"

#include <cstdio>
#include <string>

namespace lumetra {

void ReportRenderError(std::string_view what, std::string_view detail) {
    std::string line = "lumetra render: " + std::string(what) + ": " + std::string(detail) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace lumetra
