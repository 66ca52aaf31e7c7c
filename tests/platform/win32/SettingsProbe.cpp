// Changes every setting and turns autorun on as the player's settings dialog would, under the
// real settings and Run keys, for scripts/test-windows.sh to read back with `reg query`.
// Runs only in the test's throw-away wine prefix.
#include <cstdio>

#include "platform/posix/UserPaths.h"
#include "shell/RegistrySettings.h"

int main() {
    lumetra::RegistrySettings settings;
    if (!settings.OpenKey()) {
        std::fprintf(stderr, "settings_probe: cannot open the settings key\n");
        return 1;
    }
    const bool written = settings.SetSleepTime(2) && settings.SetPicPos(1) &&
                         settings.SetSoundVolume(40) && settings.SetMute(false) &&
                         settings.SetIconSmoothing(true) && settings.WriteShowDialog(0);
    lumetra::RegistryAutorun autorun(lumetra::CurrentExecutablePath());
    if (!written || !autorun.EnableAutorun() || !autorun.IsAutorunEnabled()) {
        std::fprintf(stderr, "settings_probe: a registry write failed\n");
        return 1;
    }
    return 0;
}
