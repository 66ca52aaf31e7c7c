/*
 * Opens the registry-backed settings and names their key in messages; the player's own files go in
 * a fixed subfolder of the roaming application data.
 */
#include "shell/UserSettings.h"

#include "platform/posix/UserPaths.h"
#include "shell/RegistrySettings.h"

namespace lumetra {

std::unique_ptr<Settings> OpenUserSettings() {
    return std::make_unique<RegistrySettings>();
}

std::string UserSettingsPlace() {
    return "key HKEY_CURRENT_USER\\" + std::string(kSettingsKey);
}

std::string UserDataFolder() {
    const std::string home = UserConfigHome();  // the roaming application data
    // Without a roaming data folder the result is empty, never a bare relative subfolder.
    return home.empty() ? std::string() : home + "/Quillfern/Lumetra Maker";
}

}  // namespace lumetra
