#include "shell/UserSettings.h"

#include "shell/RegistrySettings.h"

namespace lumetra {

std::unique_ptr<Settings> OpenUserSettings() {
    return std::make_unique<RegistrySettings>();
}

std::string UserSettingsPlace() {
    return "key HKEY_CURRENT_USER\\" + std::string(kSettingsKey);
}

}  // namespace lumetra
