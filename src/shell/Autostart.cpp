/*
 * Writes, reads back and removes the autostart entry that starts this executable with the session.
 * EnableAutorun writes the text from AutostartEntryText. IsAutorunEnabled reads the file, keeps
 * three keys of its [Desktop Entry] group, and looks for the quoted path inside the unescaped Exec
 * value. Writing quotes the path and then escapes the whole value, while reading unescapes it and
 * compares it with the quoted form, so QuoteExecArgument and the escape pair must stay matched.
 */
#include "shell/Autostart.h"

#include <cstdint>

#include "platform/posix/Files.h"
#include "platform/posix/UserPaths.h"

namespace lumetra {
namespace {

// Decodes one sequence at a time. The lead byte gives the length (0xxxxxxx 1, 110xxxxx 2, 1110xxxx
// 3, 11110xxx 4), and any other lead, such as a lone continuation byte, is rejected, as is a
// sequence running past the end.
bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t length = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        if (length == 0 || i + length > s.size()) return false;
        // 0x7F >> length keeps the lead byte's payload bits: for C3 A9, length is 2, code = 0xC3 &
        // 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
        uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below the 2-byte minimum 0x80), surrogates
        // and values past U+10FFFF.
        static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// A carriage return is stripped only at the end, so lines of a file with CRLF endings still
// compare equal.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

struct EntryKeys {
    std::string exec;
    bool hidden = false;
    bool disabled = false;
};

// The keys of the [Desktop Entry] group that decide whether the entry starts the player.
EntryKeys ReadEntryKeys(std::string_view text) {
    EntryKeys keys;
    bool inMainGroup = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // The last line may lack a newline: end is then npos, the substring takes the rest, and
        // the whole text is consumed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group header turns key reading off until [Desktop Entry] appears again.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) continue;
        std::string_view key = Trim(line.substr(0, equals));
        std::string_view value = Trim(line.substr(equals + 1));
        // A repeated key overrides the earlier one; Hidden counts only when exactly true, and the
        // enabled key disables only when exactly false.
        if (key == "Exec") keys.exec = UnescapeDesktopEntryValue(value);
        if (key == "Hidden") keys.hidden = value == "true";
        if (key == "X-GNOME-Autostart-enabled") keys.disabled = value == "false";
    }
    return keys;
}

}  // namespace

// Example: /opt/a$b%c becomes "/opt/a\$b%%c".
std::string QuoteExecArgument(std::string_view argument) {
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

std::string EscapeDesktopEntryValue(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UnescapeDesktopEntryValue(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // A backslash as the last character has nothing to escape and is kept as is.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        char next = value[++i];
        switch (next) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 's':
                out += ' ';
                break;
            default:
                out += '\\', out += next;
        }
    }
    return out;
}

// The quoted path and the -d flag are escaped as one value, so the example path is written as
// "/opt/a\\$b%%c" -d, and unescaping gives back the quoted form that IsAutorunEnabled searches
// for.
std::string AutostartEntryText(std::string_view exePath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Lumetra\n"
           "Comment=Animated desktop background\n"
           "Exec=" +
           EscapeDesktopEntryValue(QuoteExecArgument(exePath) + " -d") +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

Autostart::Autostart(std::string autostartDirectory, std::string exePath)
    : directory_(std::move(autostartDirectory)),
      entryPath_(directory_ + "/Lumetra.desktop"),
      exePath_(std::move(exePath)) {}

// Empty when the config home is unknown; EnableAutorun then fails on the empty directory.
std::string Autostart::DefaultDirectory() {
    std::string home = UserConfigHome();
    return home.empty() ? std::string() : home + "/autostart";
}

bool Autostart::IsAutorunEnabled() const {
    std::string text;
    // A missing file, a failed read or one over 64 KiB counts as not enabled.
    if (exePath_.empty() || ReadWholeFile(entryPath_, &text, 64 * 1024) != FileRead::Ok)
        return false;
    EntryKeys keys = ReadEntryKeys(text);
    // The path must appear as a quoted argument: a command holding it unquoted (at the start)
    // is not one this player wrote.
    return !keys.hidden && !keys.disabled &&
           keys.exec.find(QuoteExecArgument(exePath_)) != std::string::npos;
}

bool Autostart::EnableAutorun() {
    if (exePath_.empty() || !IsValidUtf8(exePath_) || directory_.empty() ||
        !MakeDirectories(directory_))
        return false;
    // The entry is made readable by group and others on top of kPrivateFile.
    return ReplaceFileAtomically(entryPath_, AutostartEntryText(exePath_),
                                 kPrivateFile | std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
}

bool Autostart::DisableAutorun() {
    return RemoveFile(entryPath_);
}

}  // namespace lumetra
