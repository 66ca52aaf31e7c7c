/*
 * Recognizes, as plain strings, the names given to temporary files and private folders, so that
 * leftovers can be found; both forms end in exactly six characters of the mkstemp alphabet.
 */
#include "platform/posix/TemporaryNames.h"

#include <algorithm>
#include <charconv>

namespace lumetra::system_names {

namespace {

bool IsRandomCharacter(char c) {  // what mkstemp and mkdtemp put in place of the X's
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// With base "a.conf": "a.conf.tmp-Ab12cd" matches by the mark; "a.conf.K3xq9z" matches the earlier
// form; "a.conf.backup" has the right length and only letters but no capital or digit, so it
// fails.
bool IsReplacementName(std::string_view entry, std::string_view base) {
    if (entry.size() <= base.size() || entry.substr(0, base.size()) != base) return false;
    entry.remove_prefix(base.size());
    if (entry.size() != kReplacementMark.size() + 6 && entry.size() != 1 + 6) return false;
    const std::string_view random = entry.substr(entry.size() - 6);
    if (!std::all_of(random.begin(), random.end(), IsRandomCharacter)) return false;
    if (entry.substr(0, entry.size() - 6) == kReplacementMark) return true;
    // The earlier "<name>.XXXXXX": not a lower-case word such as "backup".
    return entry[0] == '.' && std::any_of(random.begin(), random.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

std::optional<int> PrivateFolderOwner(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() + 1 || name.substr(0, prefix.size()) != prefix ||
        name[prefix.size()] != '-')
        return std::nullopt;
    name.remove_prefix(prefix.size() + 1);
    const size_t dash = name.find('-');
    // The pid runs to the first dash, which must leave exactly six characters after it.
    if (dash == std::string_view::npos || dash == 0 || name.size() - dash - 1 != 6) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(0, dash), random = name.substr(dash + 1);
    if (!std::all_of(random.begin(), random.end(), IsRandomCharacter)) return std::nullopt;
    int pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // Every digit must be consumed and the value must be positive; trailing text, a minus sign or
    // overflow rejects the name.
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

}  // namespace lumetra::system_names
