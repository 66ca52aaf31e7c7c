#include "desktop/DesktopPaths.h"

#include <cstdlib>

#include "platform/posix/Files.h"
#include "platform/posix/UserPaths.h"

namespace lumetra {

namespace {

// The value between the double quotes, with the backslash escapes the format allows undone;
// none when the quotes are not there or the line goes on after them.
bool UnquotedValue(std::string_view text, std::string* out) {
    if (text.size() < 2 || text.front() != '"') return false;
    out->clear();
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            *out += text[++i];
        } else if (c == '"') {
            // Only blanks may follow the closing quote.
            return text.find_first_not_of(" \t\r", i + 1) == std::string_view::npos;
        } else {
            *out += c;
        }
    }
    return false;
}

std::string_view Trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::string DesktopDirFromUserDirs(std::string_view text, const std::string& home) {
    std::string found;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        constexpr std::string_view kKey = "XDG_DESKTOP_DIR";
        if (!line.starts_with(kKey)) continue;
        const std::string_view rest = Trimmed(line.substr(kKey.size()));
        if (rest.empty() || rest.front() != '=') continue;
        std::string value;
        if (!UnquotedValue(Trimmed(rest.substr(1)), &value)) continue;
        if (value.starts_with("$HOME")) {
            const std::string tail = value.substr(5);
            if (!tail.empty() && tail.front() != '/') continue;  // "$HOMEX" is no home path
            if (home.empty()) continue;
            value = home + tail;
        } else if (value.empty() || value.front() != '/') {
            continue;
        }
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        found = value;  // the last valid line wins, as the tools that read the file do
    }
    return found;
}

std::string DesktopFolderPath(const std::string& configHome, const std::string& home) {
    if (!configHome.empty()) {
        std::string text;
        if (ReadWholeFile(configHome + "/user-dirs.dirs", &text, 64 * 1024) == FileRead::Ok) {
            std::string dir = DesktopDirFromUserDirs(text, home);
            if (!dir.empty()) return dir;
        }
    }
    if (home.empty()) return {};
    std::string base = home;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/Desktop";
}

std::string DesktopFolderPath() {
    const char* home = std::getenv("HOME");
    return DesktopFolderPath(UserConfigHome(), home && home[0] == '/' ? home : "");
}

}  // namespace lumetra
