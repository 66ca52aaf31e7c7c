#pragma once
// The resource library's name as file references store it, and the numbers of the library
// resources the scene items use by default.

#include <cstdint>

namespace lumetra {

inline constexpr const char16_t* kResourceLibraryName = u"common_res.dll";

inline constexpr uint64_t kLibraryDefaultPicture = 5;
inline constexpr uint64_t kLibraryBorderPicture = 6;

}  // namespace lumetra
