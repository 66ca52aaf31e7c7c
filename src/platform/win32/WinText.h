#pragma once
// UTF-8 (the project's strings) to UTF-16 (the wide Win32 calls) and back.

#include <string>
#include <string_view>

namespace lumetra::win32 {

// Invalid UTF-8 is replaced (U+FFFD), as MultiByteToWideChar does.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace lumetra::win32
