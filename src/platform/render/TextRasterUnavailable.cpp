// Builds without FreeType and fontconfig (the Windows cross-build, until text has a backend
// there): no face is found, so text layers draw nothing, as on a system without fonts.
#include "platform/render/TextRaster.h"

namespace lumetra {

std::shared_ptr<TextFont> TextFont::Create(const FontDescription&, float) {
    return nullptr;
}

}  // namespace lumetra
