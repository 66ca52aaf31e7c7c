#pragma once
// The player's six user settings. They live in one text file shared by every player of the
// product family, "<config home>/Quillfern/Lumetra Maker/settings", one `name=value` line
// each, with the value names exactly as the family stores them (five of them carry their
// quotation marks as part of the name, e.g. `"PicPos"=2`).
//
// Each value is read from the file at its first use and cached for the life of the process;
// a set stores the value in the cache and writes it through. A write changes only its own
// line: under an exclusive lock it reads the file again, replaces that one line (lines it does
// not know are kept as they are) and renames a complete new file into place, so that two
// players writing at once lose nothing and a crash leaves the old file or the new one. A line
// that cannot be read gives that value its default and is left alone; a file that exists but
// cannot be read at all is never written over. A write keeps the file's permissions, and
// removes the temporary files that writers killed in the middle of a write left beside it.

#include <optional>
#include <string>
#include <string_view>

#include "shell/Settings.h"

namespace lumetra {

// The value of the last line named `name` whose value is a whole number (decimal, or hex
// with 0x) that fits in 32 bits; none when there is no such line.
std::optional<uint32_t> FindSettingValue(std::string_view text, std::string_view name);
// text with the first line named `name` replaced by `name=value` (later lines of that name
// removed), or the line appended; every other line is kept byte for byte.
std::string WithSettingValue(std::string_view text, std::string_view name, uint32_t value);

class SettingsStore : public Settings {
public:
    // directory is the settings key's directory; the file is "settings" inside it.
    explicit SettingsStore(std::string directory);
    // <config home>/Quillfern/Lumetra Maker
    static std::string DefaultDirectory();

    const std::string& FilePath() const { return filePath_; }

    // Creates the directory when missing (start-up ends when this fails) and removes the
    // temporary files of interrupted writes.
    bool OpenKey() override;
    uint32_t ReadSetting(std::string_view name, uint32_t defaultValue) const override;
    bool WriteSetting(std::string_view name, uint32_t value) override;

private:
    void RemoveLeftovers();  // holding the lock

    std::string directory_;
    std::string filePath_;
    std::string lockPath_;
};

}  // namespace lumetra
