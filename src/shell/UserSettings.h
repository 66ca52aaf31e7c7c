#pragma once
// The current user's settings store on this system: the settings file on POSIX systems
// (shell/SettingsStore.h), the registry key on Windows (shell/RegistrySettings.h).

#include <memory>
#include <string>

#include "shell/Settings.h"

namespace lumetra {

std::unique_ptr<Settings> OpenUserSettings();
// Where the store lives, for messages ("folder /home/…", "key HKEY_CURRENT_USER\…").
std::string UserSettingsPlace();
// The folder for the player's own files kept with the settings (the desktop icons' places
// where no icon program keeps them).
std::string UserDataFolder();

}  // namespace lumetra
