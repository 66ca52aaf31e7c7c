/*
 * Holds a key file as its raw lines: the constructor splits the text at '\n', Groups and HasGroup
 * parse the lines again on each call through HeaderName and KeyValue, and Set, RemoveGroup and
 * Prepend insert, replace or drop whole lines, so lines they do not touch keep their bytes. Text
 * joins the lines back with a '\n' after each.
 */
#include "desktop/KeyFile.h"

#include <charconv>

#include "desktop/DesktopItem.h"

namespace lumetra {

namespace {

// Strips spaces, tabs and '\r' at both ends, so files with "\r\n" endings parse alike; a line of
// only those characters gives an empty view.
std::string_view Trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The group a header line opens; none for other lines.
std::optional<std::string> HeaderName(std::string_view line) {
    const std::string_view t = Trimmed(line);
    // The whole trimmed line must be bracketed: "[a]b" is no header, while "[]" opens a group with
    // an empty name.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
    return std::string(t.substr(1, t.size() - 2));
}

// key and value of a "key=value" line; none for comments, blanks and damaged lines.
std::optional<std::pair<std::string, std::string>> KeyValue(std::string_view line) {
    const std::string_view t = Trimmed(line);
    if (t.empty() || t.front() == '#') return std::nullopt;
    const size_t eq = t.find('=');
    // Splits at the first '=', so "a==b" gives key "a" and value "=b"; a line starting with '='
    // has no key and is skipped.
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    return std::make_pair(std::string(Trimmed(t.substr(0, eq))), std::string(Trimmed(t.substr(eq + 1))));
}

}  // namespace

// A final '\n' adds no empty last line, so "a\nb\n" gives two lines and Text() rebuilds it
// exactly; text without a final newline gains one. A '\r' stays in the stored line.
KeyFileText::KeyFileText(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines_.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<std::string> KeyFileText::GroupOfLine(size_t line) const {
    for (size_t i = line + 1; i-- > 0;)
        if (auto name = HeaderName(lines_[i])) return name;
    return std::nullopt;
}

std::vector<std::pair<std::string, std::map<std::string, std::string>>> KeyFileText::Groups() const {
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> groups;
    std::map<std::string, size_t> indexOf;
    std::map<std::string, std::string>* current = nullptr;
    for (const auto& line : lines_) {
        if (auto name = HeaderName(line)) {
            // A repeated group reuses the entry of its first appearance, so its keys merge there
            // and later values win; key lines before any header are ignored because current is
            // still null.
            auto [it, added] = indexOf.emplace(*name, groups.size());
            if (added) groups.emplace_back(*name, std::map<std::string, std::string>{});
            current = &groups[it->second].second;
        } else if (auto kv = KeyValue(line); kv && current) {
            (*current)[kv->first] = kv->second;
        }
    }
    return groups;
}

bool KeyFileText::HasGroup(std::string_view group) const {
    for (const auto& line : lines_)
        if (auto name = HeaderName(line); name && *name == group) return true;
    return false;
}

void KeyFileText::Set(std::string_view group, std::string_view key, std::string_view value) {
    const std::string newLine = std::string(key) + "=" + std::string(value);
    std::optional<size_t> header;
    // Keeps the last matching header, whose values are the ones Groups lets win.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (auto name = HeaderName(lines_[i]); name && *name == group) header = i;
    if (!header) {
        if (!lines_.empty() && !Trimmed(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(group) + "]");
        lines_.push_back(newLine);
        return;
    }
    size_t end = *header + 1;
    while (end < lines_.size() && !HeaderName(lines_[end])) ++end;
    std::optional<size_t> keyLine;
    size_t lastContent = *header;
    for (size_t i = *header + 1; i < end; ++i) {
        // The last non-blank line marks where a new key goes: after the group's content but before
        // the blank lines ahead of the next group. For "[a]", "x=1", "", "[b]", Set("a", "y", "2")
        // inserts at index 2.
        if (!Trimmed(lines_[i]).empty()) lastContent = i;
        if (auto kv = KeyValue(lines_[i]); kv && kv->first == key) keyLine = i;
    }
    if (keyLine)
        lines_[*keyLine] = newLine;
    else
        lines_.insert(lines_.begin() + long(lastContent + 1), newLine);
}

void KeyFileText::RemoveGroup(std::string_view group) {
    std::vector<std::string> kept;
    bool removing = false;
    for (auto& line : lines_) {
        // Each header resets the flag, so lines before the first header always stay, and a removed
        // group loses its comments and blank lines too.
        if (auto name = HeaderName(line)) removing = *name == group;
        if (!removing) kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
}

void KeyFileText::Prepend(std::string_view group, std::string_view key, std::string_view value) {
    std::vector<std::string> head = {"[" + std::string(group) + "]",
                                     std::string(key) + "=" + std::string(value)};
    if (!lines_.empty()) head.emplace_back();
    lines_.insert(lines_.begin(), head.begin(), head.end());
}

std::string KeyFileText::Text() const {
    std::string out;
    for (const auto& line : lines_) out += line + "\n";
    return out;
}

bool IsKeyFileGroupName(std::string_view name) {
    if (name.empty() || LabelFromFileName(name) != name) return false;  // not UTF-8, or controls
    return name.find_first_of("[]") == std::string_view::npos;
}

std::optional<int> ParseKeyFileInt(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no '+' or leading space, so "+5" fails. "12px" fails because text is left
    // over, and a number beyond int range fails as well.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace lumetra
