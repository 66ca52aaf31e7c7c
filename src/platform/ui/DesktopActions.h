#pragma once
// What the desktop icons do with the files they show, through the desktop's own services:
// opening with the default application, the application chooser, the trash, renaming, and the
// popup menus of the icons and of empty desktop. The toolkit of the target system implements
// it (platform/gtk); nothing here names a toolkit type. All on the player's one thread.

#include <functional>
#include <string>
#include <vector>

namespace lumetra {

// How a file is opened: with the default application of its type; a trusted launcher run;
// as text, with the default application of "text/plain" (an untrusted launcher: the default
// for launchers could be one that runs them).
enum class OpenHow { DefaultApplication, RunLauncher, AsText };
// Opens a file (its path as bytes); false, with the reason in *error, when nothing opened it.
bool OpenDesktopFile(const std::string& path, OpenHow how, std::string* error);
// The desktop's "open with" chooser for the file; the chosen application opens it.
void ChooseApplicationFor(const std::string& path);
// Moves the file to the user's trash; false, with the reason in *error, when it cannot.
bool MoveFileToTrash(const std::string& path, std::string* error);
// Asks for a new name (a small dialog showing the old one) and renames the file in its
// folder; a name with a '/' or an existing name is refused with a message.
void AskToRename(const std::string& path, const std::string& shownName);

// Copies a dropped file (a local `file:` address; others are refused: nothing is fetched from
// elsewhere) into `folder`, under its own name or, when that is taken, "name (2)" and so on;
// nothing is ever overwritten and links are copied as links. The name it got goes to
// *copiedName. A folder is refused (its contents would be copied one by one).
bool CopyIntoFolder(const std::string& uri, const std::string& folder, std::string* copiedName,
                    std::string* error);

struct PopupEntry {
    std::string label;  // empty: a separator
    std::function<void()> run;
    bool sensitive = true;
};
// A popup menu at (x, y) of the screen; the chosen entry runs later, from the toolkit's
// dispatch. Replaces a popup still open.
void ShowPopupMenu(int x, int y, std::vector<PopupEntry> entries);

}  // namespace lumetra
