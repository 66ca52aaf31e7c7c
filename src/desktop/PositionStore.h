#pragma once
// Where the icons' places are kept between runs: in the store of the icon program the user
// has, so that an icon stays where the user put it whichever program draws it, else in our
// own file in the settings folder.
//
// - pcmanfm: "<config>/pcmanfm/<profile>/desktop-items-<monitor>.conf", a key file with a
//   group per file name holding the pixel position of the item's top-left corner (x=, y=);
//   its "[*]" group holds the program's own desktop settings.
// - xfdesktop: "<config>/xfce4/desktop/icons.screen<n>-<W>x<H>.rc", a group per item holding
//   its grid cell (row=, col=); files are named by their absolute path, the special icons by
//   their own names ("Trash", "/", the home folder).
// - ours: "<settings folder>/desktop-icons", one "column row name" line per item, the name
//   escaped so that any file name fits.
//
// A write changes only the places of the given names: every other group, key, line and comment
// of the file stays byte for byte, and the file is replaced atomically. Names the icon
// program's key file cannot hold (not UTF-8, with '[', ']' or a line break) are left out of
// its file rather than breaking it for the program.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/DesktopGrid.h"

namespace lumetra {

enum class IconProgram { None, Pcmanfm, Xfdesktop };

class PositionStore {
public:
    virtual ~PositionStore() = default;
    virtual IconProgram Program() const = 0;
    virtual const std::string& Path() const = 0;

    // The stored places of the desktop folder's items as cells of grid, by file name. A missing
    // file gives none; a damaged line or group is skipped.
    virtual std::map<std::string, Cell> Read(const DesktopGrid& grid,
                                             std::string* error = nullptr) const = 0;
    // Stores places (by file name), keeping everything else in the file.
    virtual bool Write(const std::map<std::string, Cell>& places, const DesktopGrid& grid,
                       std::string* error = nullptr) const = 0;
    // Forgets names (deleted or renamed items).
    virtual bool Forget(const std::vector<std::string>& names,
                        std::string* error = nullptr) const = 0;
};

std::unique_ptr<PositionStore> MakePcmanfmStore(std::string path);
// desktopFolder: the absolute path of the desktop folder, without a trailing '/'.
std::unique_ptr<PositionStore> MakeXfdesktopStore(std::string path, std::string desktopFolder);
std::unique_ptr<PositionStore> MakeOwnStore(std::string path);

struct StoreContext {
    IconProgram program = IconProgram::None;  // the icon program seen on the display
    std::string configHome;                   // UserConfigHome()
    std::string settingsFolder;               // the player's settings folder
    std::string desktopFolder;
    std::string pcmanfmProfile = "default";   // pcmanfm --profile
    int monitor = 0;                          // pcmanfm's monitor number
    int screen = 0;                           // xfdesktop's screen number
    // The work area's size. xfdesktop names its file by its icon area, the work area less
    // 16 px each way (seen: 1008x752 on a 1024x768 screen, 1264x1008 on 1280x1024).
    int width = 0, height = 0;
};

// The icon program a desktop window's WM_CLASS names (its instance or class name, any case).
IconProgram IconProgramOfWindowClass(std::string_view instanceOrClass);

// The store that applies: the icon program's when one is seen, else our own.
std::unique_ptr<PositionStore> ChooseStore(const StoreContext& context);

// xfdesktop's file for an icon area size: "icons.screen<n>-<W>x<H>.rc" in folder when it
// exists, else the most recently written "icons.screen<n>-*.rc" there (the program falls back
// to the latest one of another size), else the exact name (made by the first write).
std::string XfdesktopStorePath(const std::string& folder, int screen, int width, int height);

// Our own file's escaping of a name: '%', control bytes and spaces as %XX.
std::string EscapeStoredName(std::string_view name);
std::string UnescapeStoredName(std::string_view text);

}  // namespace lumetra
