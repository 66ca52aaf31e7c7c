#pragma once
// Where the program is and where it keeps the user's files.

#include <string>

namespace lumetra {

// The folder for the user's configuration: $XDG_CONFIG_HOME when it is an absolute path,
// else $HOME/.config (the home directory from the password database when HOME is unset).
// Empty when no home can be found.
std::string UserConfigHome();

// The full path of the running executable, links resolved; empty when it cannot be found.
// The one place that asks the system: the resource library beside the executable, a fused
// document, the document tool's player and the autostart entry all start from here.
std::string CurrentExecutablePath();

}  // namespace lumetra
