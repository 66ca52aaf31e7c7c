#pragma once
// Where the user's desktop folder is: XDG_DESKTOP_DIR from "<config>/user-dirs.dirs" (a
// "$HOME/..." or absolute value in double quotes), else "$HOME/Desktop".

#include <string>
#include <string_view>

namespace lumetra {

// The folder that user-dirs.dirs text names for the desktop; empty when it names none (no
// line, or a value of another form, which the format does not allow).
std::string DesktopDirFromUserDirs(std::string_view text, const std::string& home);

// The desktop folder of this user: configHome is UserConfigHome(), home is $HOME.
std::string DesktopFolderPath(const std::string& configHome, const std::string& home);
// The same from the environment; empty when no home is known.
std::string DesktopFolderPath();

}  // namespace lumetra
