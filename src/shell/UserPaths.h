#pragma once
// Where the player keeps the user's files, by the XDG base directory rules.

#include <string>

namespace lumetra {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config (the home directory from
// the password database when HOME is unset). Empty when no home can be found.
std::string UserConfigHome();

// The full path of the running executable (empty when it cannot be read).
std::string CurrentExecutablePath();

}  // namespace lumetra
