/*
 * Keeps the user's settings in the settings-store directory, names that folder in messages, and
 * keeps the player's own files there too.
 */
#include "shell/UserSettings.h"

#include "shell/SettingsStore.h"

namespace lumetra {

std::unique_ptr<Settings> OpenUserSettings() {
    return std::make_unique<SettingsStore>(SettingsStore::DefaultDirectory());
}

std::string UserSettingsPlace() {
    return "folder " + SettingsStore::DefaultDirectory();
}

std::string UserDataFolder() { return SettingsStore::DefaultDirectory(); }

}  // namespace lumetra
