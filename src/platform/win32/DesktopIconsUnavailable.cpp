// The player's own desktop icons are not drawn on Windows yet: the desktop keeps its own icon
// view. The desktop run asks for the folder and is told there is none, so no icon layer is made
// and the actions below are never reached.

#include <string>

#include "platform/ui/DesktopActions.h"
#include "platform/ui/DesktopFolder.h"
#include "platform/ui/IconPainter.h"

namespace lumetra {

namespace {
constexpr const char* kNotHere = "the desktop icons are not drawn by the player on this system";
}  // namespace

std::unique_ptr<DesktopFolder> OpenDesktopFolder(const std::string&, std::string* error) {
    if (error) *error = kNotHere;
    return nullptr;
}

std::unique_ptr<IconPainter> CreateIconPainter() { return nullptr; }

bool OpenDesktopFile(const std::string&, OpenHow, std::string* error) {
    if (error) *error = kNotHere;
    return false;
}

void ChooseApplicationFor(const std::string&) {}

bool MoveFileToTrash(const std::string&, std::string* error) {
    if (error) *error = kNotHere;
    return false;
}

void AskToRename(const std::string&, const std::string&) {}

bool CopyIntoFolder(const std::string&, const std::string&, std::string*, std::string* error) {
    if (error) *error = kNotHere;
    return false;
}

void ShowPopupMenu(int, int, std::vector<PopupEntry>) {}

}  // namespace lumetra
