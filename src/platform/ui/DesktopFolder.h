#pragma once
// The user's desktop folder as the icon layer sees it: one `DesktopItem` for each entry,
// listed and watched by the desktop toolkit of the target system (platform/gtk, over GIO).
// Nothing here opens or runs a file; a launcher only says whether it may be run when the
// user opens it.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumetra {

struct DesktopItem {
    // The entry's name in the folder, byte for byte (not always UTF-8): what positions are
    // stored under and what a file operation names.
    std::string fileName;
    // What is shown under the icon, always valid UTF-8: a trusted or untrusted launcher's
    // Name, else the file's display name (bytes that are not UTF-8 shown as U+FFFD).
    std::string label;
    // An icon-theme name, or an absolute path to a picture (a launcher's Icon); empty for
    // none (the view then uses a generic one).
    std::string iconName;
    // Further theme names to try, best first, when iconName is not in the theme.
    std::vector<std::string> iconFallbacks;
    // The content type ("text/plain", "inode/directory", "application/x-desktop", ...).
    std::string contentType;
    bool isDirectory = false;
    // A ".desktop" launcher of Type=Application or Link.
    bool isLauncher = false;
    // Only for launchers: it may be run. A launcher is trusted the way file managers trust
    // one: the user may execute it and, where the folder keeps GIO metadata, it is marked
    // trusted. An untrusted launcher is never run; opening it shows it as a text file.
    bool trusted = false;

    bool operator==(const DesktopItem&) const = default;
};

// At most this many entries are listed; further ones are left out (and said once).
inline constexpr size_t kMaxDesktopItems = 20000;
// A launcher larger than this is shown as a plain file (its contents are not read).
inline constexpr size_t kMaxLauncherBytes = 64 * 1024;

class DesktopFolder {
public:
    virtual ~DesktopFolder() = default;

    virtual const std::string& Path() const = 0;

    // The folder's entries now, sorted by file name; hidden entries ("." first) and backup
    // files ("~" last) are left out. Empty with *error set when the folder cannot be read.
    virtual std::vector<DesktopItem> List(std::string* error = nullptr) = 0;

    // One entry looked at afresh (for opening it: a launcher's trust is checked again at the
    // moment it would run); none when it is gone or hidden.
    virtual std::optional<DesktopItem> Query(const std::string& fileName) = 0;

    // Runs the watch's pending work without waiting and says whether what the icons show may
    // have changed since the last call: an entry made, removed, renamed or given other
    // permissions, or a launcher's contents changed (other files' contents do not count).
    // Cheap enough for every frame.
    virtual bool TakeChanges() = 0;

    // The renames the watch saw since the last call, {old name, new name} in order, so that
    // a renamed item keeps its place. Taken after TakeChanges.
    virtual std::vector<std::pair<std::string, std::string>> TakeRenames() { return {}; }
};

// Opens the folder at path and starts watching it. Null with *error set when the path is not
// a readable folder.
std::unique_ptr<DesktopFolder> OpenDesktopFolder(const std::string& path,
                                                 std::string* error = nullptr);

}  // namespace lumetra
