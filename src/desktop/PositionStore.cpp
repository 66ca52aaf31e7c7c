/*
 * Reads and writes icon places in three file formats behind PositionStore. pcmanfm's and
 * xfdesktop's key files share the KeyFileStore base, whose subclasses only map group names to file
 * names and keys to cells; OwnStore keeps a line format of its own. Every Read, Write and Forget
 * first reads the current file, and a file that exists but cannot be read makes Write and Forget
 * fail before anything is written. Writes merge into what is already there, so places not passed
 * in stay. ChooseStore picks the store and its path from the running icon program.
 */
#include "desktop/PositionStore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <system_error>

#include "desktop/KeyFile.h"
#include "platform/posix/Files.h"

namespace lumetra {

namespace {

// The store file's text: empty for a missing file; false (and *error) for one that exists but
// cannot be read, which is then never written over.
bool ReadStoreText(const std::string& path, std::string* text, std::string* error) {
    // An empty path means no store location was found, and it fails here instead of reading as a
    // missing file.
    if (path.empty()) {
        if (error) *error = "no place for the icon positions";
        return false;
    }
    switch (ReadWholeFile(path, text, kDefaultReadLimit, error)) {
        case FileRead::Ok: return true;
        // A missing file reads as empty text with no error, so the first Write creates it.
        case FileRead::Missing:
            text->clear();
            if (error) error->clear();
            return true;
        case FileRead::Failed: return false;
    }
    return false;
}

bool WriteStoreText(const std::string& path, const std::string& text, std::string* error) {
    if (!MakeDirectories(DirectoryOf(path))) {
        if (error) *error = "cannot make the folder of " + path;
        return false;
    }
    // The replaced file keeps the permissions FilePermissions reports for the old one, and gets
    // kPrivateFile when it reports none.
    return ReplaceFileAtomically(path, text, FilePermissions(path).value_or(kPrivateFile), error);
}

class KeyFileStore : public PositionStore {
public:
    explicit KeyFileStore(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const override { return path_; }

    std::map<std::string, Cell> Read(const DesktopGrid& grid, std::string* error) const override {
        std::map<std::string, Cell> places;
        std::string text;
        if (!ReadStoreText(path_, &text, error)) return places;
        for (const auto& [group, keys] : KeyFileText(text).Groups()) {
            std::optional<std::string> name = NameOfGroup(group);
            // Groups that name no item, such as another program's settings or another folder's
            // items, are skipped. So are items whose keys give no cell.
            if (!name) continue;
            if (std::optional<Cell> cell = CellOf(keys, grid)) places[*name] = *cell;
        }
        return places;
    }

    bool Write(const std::map<std::string, Cell>& places, const DesktopGrid& grid,
               std::string* error) const override {
        std::string text;
        // Reading first keeps every line the file already has; only the keys that SetCell sets
        // change.
        if (!ReadStoreText(path_, &text, error)) return false;
        KeyFileText file(text);
        for (const auto& [name, cell] : places) {
            const std::string group = GroupOfName(name);
            // Names that cannot be written back as a readable group are skipped silently, and
            // Write still succeeds for the rest.
            if (!IsWritableName(name) || !IsKeyFileGroupName(group)) continue;
            SetCell(&file, group, cell, grid);
        }
        Finish(&file);
        return WriteStoreText(path_, file.Text(), error);
    }

    bool Forget(const std::vector<std::string>& names, std::string* error) const override {
        std::string text;
        if (!ReadStoreText(path_, &text, error)) return false;
        // A missing or empty file has nothing to forget, so it is left uncreated.
        if (text.empty()) return true;
        KeyFileText file(text);
        for (const auto& name : names)
            if (IsWritableName(name)) file.RemoveGroup(GroupOfName(name));
        return WriteStoreText(path_, file.Text(), error);
    }

protected:
    virtual std::optional<std::string> NameOfGroup(const std::string& group) const = 0;
    virtual std::string GroupOfName(const std::string& name) const = 0;
    virtual bool IsWritableName(const std::string& name) const { return !name.empty(); }
    virtual std::optional<Cell> CellOf(const std::map<std::string, std::string>& keys,
                                       const DesktopGrid& grid) const = 0;
    virtual void SetCell(KeyFileText* file, const std::string& group, const Cell& cell,
                         const DesktopGrid& grid) const = 0;
    virtual void Finish(KeyFileText*) const {}

    // A key that is absent or not a whole int gives none, and CellOf then rejects the entry.
    static std::optional<int> IntOf(const std::map<std::string, std::string>& keys, const char* key) {
        const auto it = keys.find(key);
        return it == keys.end() ? std::nullopt : ParseKeyFileInt(it->second);
    }

private:
    std::string path_;
};

// pcmanfm: "[name]" with x= and y=, the pixel position of the item's top-left corner; "[*]"
// is the program's own settings group.
class PcmanfmStore final : public KeyFileStore {
public:
    using KeyFileStore::KeyFileStore;
    IconProgram Program() const override { return IconProgram::Pcmanfm; }

protected:
    std::optional<std::string> NameOfGroup(const std::string& group) const override {
        // '*' is the program's settings group and a file name cannot hold '/', so neither names an
        // item.
        if (group == "*" || group.find('/') != std::string::npos) return std::nullopt;
        return group;
    }
    std::string GroupOfName(const std::string& name) const override { return name; }
    bool IsWritableName(const std::string& name) const override {
        return !name.empty() && name != "*" && name.find('/') == std::string::npos;
    }
    std::optional<Cell> CellOf(const std::map<std::string, std::string>& keys,
                               const DesktopGrid& grid) const override {
        const auto x = IntOf(keys, "x"), y = IntOf(keys, "y");
        if (!x || !y) return std::nullopt;
        // Pixel corners become a cell through grid.Snap; entries lacking either coordinate are
        // dropped.
        return grid.Snap(*x, *y);
    }
    void SetCell(KeyFileText* file, const std::string& group, const Cell& cell,
                 const DesktopGrid& grid) const override {
        // The cell's top-left pixel corner is stored, so a Read gives the same cell back only if
        // grid.Snap maps that corner to it.
        const DesktopRect r = grid.CellRect(cell);
        file->Set(group, "x", std::to_string(r.x));
        file->Set(group, "y", std::to_string(r.y));
    }
};

// xfdesktop: "[<desktop folder>/<name>]" with row= and col=; the format marker group first.
constexpr const char* kXfdesktopMarker = "xfdesktop-version-4.10.3+-rcfile_format";

class XfdesktopStore final : public KeyFileStore {
public:
    XfdesktopStore(std::string path, std::string folder)
        : KeyFileStore(std::move(path)), prefix_(std::move(folder) + "/") {}
    IconProgram Program() const override { return IconProgram::Xfdesktop; }

protected:
    std::optional<std::string> NameOfGroup(const std::string& group) const override {
        // Only groups for this desktop folder count. With prefix "/d/Desktop/",
        // "[/d/Desktop/a.txt]" gives "a.txt", while deeper paths and the bare folder give none.
        if (!group.starts_with(prefix_)) return std::nullopt;
        std::string name = group.substr(prefix_.size());
        if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
        return name;
    }
    std::string GroupOfName(const std::string& name) const override { return prefix_ + name; }
    bool IsWritableName(const std::string& name) const override {
        // A prefix of just "/" comes from an empty folder, and then no name is writable.
        return !name.empty() && name.find('/') == std::string::npos && prefix_.size() > 1;
    }
    std::optional<Cell> CellOf(const std::map<std::string, std::string>& keys,
                               const DesktopGrid&) const override {
        const auto row = IntOf(keys, "row"), column = IntOf(keys, "col");
        // Negative rows or columns are rejected; the file's col key fills the cell's column.
        if (!row || !column || *row < 0 || *column < 0) return std::nullopt;
        return Cell{*column, *row};
    }
    void SetCell(KeyFileText* file, const std::string& group, const Cell& cell,
                 const DesktopGrid&) const override {
        file->Set(group, "row", std::to_string(cell.row));
        file->Set(group, "col", std::to_string(cell.column));
    }
    void Finish(KeyFileText* file) const override {
        // Without the marker the program reads the file as its older, label-keyed format.
        if (!file->HasGroup(kXfdesktopMarker)) file->Prepend(kXfdesktopMarker, "4.10.3+", "true");
    }

private:
    std::string prefix_;
};

// Ours: "<column> <row> <escaped name>" lines.
class OwnStore final : public PositionStore {
public:
    explicit OwnStore(std::string path) : path_(std::move(path)) {}
    IconProgram Program() const override { return IconProgram::None; }
    const std::string& Path() const override { return path_; }

    std::map<std::string, Cell> Read(const DesktopGrid&, std::string* error) const override {
        std::string text;
        if (!ReadStoreText(path_, &text, error)) return {};
        return Parse(text);
    }

    bool Write(const std::map<std::string, Cell>& places, const DesktopGrid&,
               std::string* error) const override {
        std::string text;
        if (!ReadStoreText(path_, &text, error)) return false;
        // The given places are laid over the parsed entries, so names missing from places are
        // kept. The file is then rewritten whole, which drops any line Parse rejected.
        std::map<std::string, Cell> all = Parse(text);
        for (const auto& [name, cell] : places)
            if (!name.empty()) all[name] = cell;
        return WriteStoreText(path_, Format(all), error);
    }

    bool Forget(const std::vector<std::string>& names, std::string* error) const override {
        std::string text;
        if (!ReadStoreText(path_, &text, error)) return false;
        std::map<std::string, Cell> all = Parse(text);
        // Unlike the key-file stores, this writes even when the file was missing or nothing was
        // erased.
        for (const auto& name : names) all.erase(name);
        return WriteStoreText(path_, Format(all), error);
    }

private:
    static std::map<std::string, Cell> Parse(std::string_view text) {
        std::map<std::string, Cell> places;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(start, end - start);
            start = end + 1;
            // A line splits at its first two spaces into column, row and the escaped name running
            // to the line's end: "2 5 My%20Notes" is column 2, row 5, name "My Notes". Lines with
            // fewer than two spaces are skipped.
            const size_t a = line.find(' ');
            const size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
            if (b == std::string_view::npos) continue;
            const auto column = ParseKeyFileInt(line.substr(0, a));
            const auto row = ParseKeyFileInt(line.substr(a + 1, b - a - 1));
            const std::string name = UnescapeStoredName(line.substr(b + 1));
            // Non-numeric or negative coordinates and empty names drop the line; a name that
            // appears twice keeps its last line.
            if (!column || !row || *column < 0 || *row < 0 || name.empty()) continue;
            places[name] = Cell{*column, *row};
        }
        return places;
    }

    static std::string Format(const std::map<std::string, Cell>& places) {
        std::string out;
        // The map's key order sorts the output by name bytes. Escaping keeps each name free of
        // spaces and newlines, so Parse can split it back.
        for (const auto& [name, cell] : places)
            out += std::to_string(cell.column) + " " + std::to_string(cell.row) + " " +
                   EscapeStoredName(name) + "\n";
        return out;
    }

    std::string path_;
};

bool IsPlainPathPart(const std::string& part) {
    // Keeps a profile name from leaving the pcmanfm folder or pointing into a subfolder;
    // ChooseStore uses "default" for anything rejected here.
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos;
}

}  // namespace

std::unique_ptr<PositionStore> MakePcmanfmStore(std::string path) {
    return std::make_unique<PcmanfmStore>(std::move(path));
}

std::unique_ptr<PositionStore> MakeXfdesktopStore(std::string path, std::string desktopFolder) {
    while (desktopFolder.size() > 1 && desktopFolder.back() == '/') desktopFolder.pop_back();
    return std::make_unique<XfdesktopStore>(std::move(path), std::move(desktopFolder));
}

std::unique_ptr<PositionStore> MakeOwnStore(std::string path) {
    return std::make_unique<OwnStore>(std::move(path));
}

std::string XfdesktopStorePath(const std::string& folder, int screen, int width, int height) {
    // The '-' in the prefix keeps screen 1 from matching the files of screen 10.
    const std::string prefix = "icons.screen" + std::to_string(screen) + "-";
    const std::string exact =
        folder + "/" + prefix + std::to_string(width) + "x" + std::to_string(height) + ".rc";
    std::error_code ec;
    // The file for this screen at exactly this size comes first: screen 0 at 1920 by 1080 gives
    // "icons.screen0-1920x1080.rc".
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    const std::regex pattern(R"(icons\.screen[0-9]+-[0-9]+x[0-9]+\.rc)");
    std::string newest;
    std::filesystem::file_time_type newestTime{};
    // Otherwise the newest regular file for this screen at any size is used. A failure to open or
    // walk the folder ends the search, and entries whose type or time cannot be read are skipped.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !std::regex_match(name, pattern)) continue;
        if (!it->is_regular_file(ec)) continue;
        const auto time = it->last_write_time(ec);
        if (ec) continue;
        if (newest.empty() || time > newestTime) {
            newest = it->path().string();
            newestTime = time;
        }
    }
    // With no candidate, the exact path is returned so that a later Write creates it.
    return newest.empty() ? exact : newest;
}

std::unique_ptr<PositionStore> ChooseStore(const StoreContext& c) {
    // An empty configHome, or a program whose needed settings are missing, falls through to the
    // own store.
    if (!c.configHome.empty()) {
        if (c.program == IconProgram::Pcmanfm) {
            const std::string profile = IsPlainPathPart(c.pcmanfmProfile) ? c.pcmanfmProfile : "default";
            return MakePcmanfmStore(c.configHome + "/pcmanfm/" + profile + "/desktop-items-" +
                                    std::to_string(std::max(c.monitor, 0)) + ".conf");
        }
        if (c.program == IconProgram::Xfdesktop && !c.desktopFolder.empty())
            return MakeXfdesktopStore(XfdesktopStorePath(c.configHome + "/xfce4/desktop",
                                                         std::max(c.screen, 0),
                                                         std::max(c.width - 16, 0),
                                                         std::max(c.height - 16, 0)),
                                      c.desktopFolder);
    }
    // With no settings folder either, there is no store and callers get null.
    if (c.settingsFolder.empty()) return nullptr;
    return MakeOwnStore(c.settingsFolder + "/desktop-icons");
}

IconProgram IconProgramOfWindowClass(std::string_view name) {
    std::string lower(name);
    // Lowercased byte by byte through unsigned char, so "PCManFM" matches; otherwise the name must
    // match exactly.
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (lower == "pcmanfm") return IconProgram::Pcmanfm;
    if (lower == "xfdesktop") return IconProgram::Xfdesktop;
    return IconProgram::None;
}

std::string EscapeStoredName(std::string_view name) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        // Space, control bytes, DEL and '%' itself become %XX in uppercase hex, so '%' becomes
        // "%25" and a newline "%0A". Bytes 0x80 and above pass through, so UTF-8 names stay
        // readable.
        if (byte <= 0x20 || byte == 0x7F || byte == '%') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string UnescapeStoredName(std::string_view text) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Either hex case decodes, and a '%' not followed by two hex digits is kept as it is.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace lumetra
