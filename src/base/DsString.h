#pragma once
// The program's wide string: UTF-16 code units, as the scene document stores them.
// Conversions to UTF-8 happen only at the edges (file names, messages, the JSON tool).

#include <string>
#include <string_view>

using ds_string = std::u16string;

namespace lumetra {

// UTF-8 to UTF-16. Invalid sequences become U+FFFD.
ds_string Utf8ToUtf16(std::string_view utf8);

// UTF-16 to UTF-8. Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// True when the units are well-formed UTF-16 (no lone surrogates), so that a UTF-8
// round trip gives them back unchanged.
bool IsWellFormedUtf16(std::u16string_view utf16);

}  // namespace lumetra
