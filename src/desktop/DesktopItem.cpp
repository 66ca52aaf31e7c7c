#include "desktop/DesktopItem.h"

#include <cstdint>

namespace lumetra {

namespace {

// The length of the UTF-8 sequence starting at text[i], 0 when it is not a valid one
// (overlong forms, surrogates and values past U+10FFFF included).
size_t ValidSequenceAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length;
    uint32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000)) return 0;
    if (code >= 0xD800 && code <= 0xDFFF) return 0;
    if (code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string LabelFromFileName(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = ValidSequenceAt(bytes, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for the one byte that starts no valid sequence
            ++i;
            continue;
        }
        const auto lead = static_cast<uint8_t>(bytes[i]);
        if (length == 1 && (lead < 0x20 || lead == 0x7F))
            out += ' ';  // a line break or tab in a name would break the label's lines
        else
            out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

OpenKind HowToOpen(const DesktopItem& item) {
    if (!item.isLauncher || item.isDirectory) return OpenKind::DefaultApplication;
    return item.trusted ? OpenKind::RunLauncher : OpenKind::OpenAsText;
}

}  // namespace lumetra
