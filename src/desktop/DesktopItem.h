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

// How opening an item goes: a trusted launcher runs its program; an untrusted one opens with
// the default application for "text/plain" (the default for launchers could be one that runs
// them); everything else with the default application of its content type. Nothing is run
// that is not a trusted launcher the user opened.
enum class OpenKind { DefaultApplication, RunLauncher, OpenAsText };
OpenKind HowToOpen(const DesktopItem& item);

}  // namespace lumetra
