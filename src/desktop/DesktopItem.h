#pragma once
// The icon layer's items (platform/ui/DesktopFolder.h lists them) and the rules about them
// that need no toolkit.

#include <string>
#include <string_view>

#include "platform/ui/DesktopFolder.h"

namespace lumetra {

// bytes as valid UTF-8: every byte sequence that is not UTF-8 becomes U+FFFD, control
// characters become spaces.
std::string LabelFromFileName(std::string_view bytes);

// Whether the name ends in ".desktop" (a launcher candidate).
bool HasLauncherName(std::string_view fileName);

// A launcher's Icon value as the item's iconName: a theme name (no '/'), or an absolute path;
// anything else (a relative path, "..") gives empty.
std::string LauncherIconName(std::string_view value);

}  // namespace lumetra
