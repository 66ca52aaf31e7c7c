#pragma once
// Start with the session: an XDG autostart entry, "<config home>/autostart/Lumetra.desktop",
// whose command starts this executable with "-d" (which makes it wait 5 seconds, so that the
// desktop is up before the player places its window).

#include <string>
#include <string_view>

namespace lumetra {

// One command-line argument quoted for an Exec key: in double quotes, with `"`, `` ` ``, `$`
// and `\` escaped by a backslash and `%` written as `%%`.
std::string QuoteExecArgument(std::string_view argument);
// A string value as written in a desktop entry file: `\` → `\\`, newline, tab and carriage
// return → `\n`, `\t`, `\r`.
std::string EscapeDesktopEntryValue(std::string_view value);
// The reverse of EscapeDesktopEntryValue (also `\s`); unknown escapes are kept as they are.
std::string UnescapeDesktopEntryValue(std::string_view value);

// The whole autostart entry for the executable at exePath.
std::string AutostartEntryText(std::string_view exePath);

class Autostart {
public:
    Autostart(std::string autostartDirectory, std::string exePath);
    // <config home>/autostart
    static std::string DefaultDirectory();

    const std::string& EntryPath() const { return entryPath_; }

    // True when the entry exists, is not hidden or disabled, and its command holds this
    // executable's path in quotes.
    bool IsAutorunEnabled() const;
    // False when the entry could not be written (or the path cannot be written in one: a
    // desktop entry is UTF-8).
    bool EnableAutorun();
    // False when an entry is left behind.
    bool DisableAutorun();

private:
    std::string directory_;
    std::string entryPath_;
    std::string exePath_;
};

}  // namespace lumetra
