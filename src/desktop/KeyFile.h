#pragma once
// The icon programs' key files ("[group]" headers, "key=value" lines, '#' comments), kept line
// by line so that an edit changes only the lines it touches: the programs' own settings,
// comments and unknown groups stay byte for byte.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

class KeyFileText {
public:
    explicit KeyFileText(std::string_view text = {});

    // Each group's keys, groups in the order they first appear. A group or key given twice is
    // read as the program's own reader does: the later value wins.
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> Groups() const;
    bool HasGroup(std::string_view group) const;

    // Sets key in the last group of that name (the one whose value is read), adding the key
    // at the group's end or the group at the file's end when missing.
    void Set(std::string_view group, std::string_view key, std::string_view value);
    // Removes every group of that name with its lines.
    void RemoveGroup(std::string_view group);
    // Puts a new group with one key before every other group (a format marker).
    void Prepend(std::string_view group, std::string_view key, std::string_view value);

    std::string Text() const;

private:
    std::optional<std::string> GroupOfLine(size_t line) const;
    std::vector<std::string> lines_;
};

// Whether a group name can be written so that the programs' key-file readers take it back:
// valid UTF-8 without control characters, '[' or ']'.
bool IsKeyFileGroupName(std::string_view name);

// A whole decimal number (an optional '-' and digits) that fits in an int.
std::optional<int> ParseKeyFileInt(std::string_view text);

}  // namespace lumetra
