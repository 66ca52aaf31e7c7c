/*
 * Finds the user's configuration folder from the environment or the password database, and the
 * executable's path from /proc/self/exe.
 */
#include "platform/posix/UserPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace lumetra {

std::string UserConfigHome() {
    // The XDG rules say a relative value is invalid and must be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    // Every source must give an absolute path; otherwise the result is empty.
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/.config";
}

std::string CurrentExecutablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink truncates silently, so only a result shorter than the buffer is whole;
        // otherwise the buffer doubles.
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace lumetra
