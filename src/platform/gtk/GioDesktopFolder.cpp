// The desktop folder over GIO: listed with g_file_enumerate_children, watched with a
// GFileMonitor whose events are delivered on a main context of its own (so that looking for
// changes runs nothing of the toolkit's), launchers read with GKeyFile. Nothing here opens a
// file for more than reading a launcher's text, and nothing runs.

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <utility>

#include "platform/posix/Files.h"
#include "platform/ui/DesktopFolder.h"

namespace lumetra {
namespace {

// Only what the list needs: "fast" content types come from the name alone, so listing a folder
// of thousands of files reads none of them.
constexpr const char* kAttributes =
    G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME
    "," G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_IS_HIDDEN
    "," G_FILE_ATTRIBUTE_STANDARD_IS_BACKUP "," G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE
    "," G_FILE_ATTRIBUTE_STANDARD_SIZE "," G_FILE_ATTRIBUTE_ACCESS_CAN_EXECUTE
    ",metadata::trusted";

// The same rules as desktop/DesktopItem.cpp, kept here because platform/ stands below it:
// a label is valid UTF-8 without control characters.
std::string CleanLabel(const char* text) {
    if (!text) return {};
    gchar* valid = g_utf8_make_valid(text, -1);
    std::string out(valid);
    g_free(valid);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

void SetThemedIcon(GIcon* icon, DesktopItem* item) {
    if (!icon || !G_IS_THEMED_ICON(icon)) return;
    const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
    for (size_t i = 0; names && names[i]; ++i) {
        if (item->iconName.empty())
            item->iconName = names[i];
        else
            item->iconFallbacks.push_back(names[i]);
    }
}

// A launcher's Icon value: a theme name, or an absolute path that does not climb with "..".
std::string LauncherIcon(const std::string& value) {
    if (value.empty()) return {};
    if (value.front() == '/')
        return value.find("/../") == std::string::npos && !EndsWith(value, "/..") ? value : "";
    return value.find('/') == std::string::npos && value != "." && value != ".." ? value : "";
}

// Reads the launcher's name and icon; false when the file is no launcher (not a key file, no
// Desktop Entry, or a type that is not Application or Link).
bool ReadLauncher(const std::string& path, DesktopItem* item) {
    std::string text;
    if (ReadWholeFile(path, &text, kMaxLauncherBytes) != FileRead::Ok) return false;
    GKeyFile* file = g_key_file_new();
    bool ok = g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr);
    constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;
    if (ok) {
        gchar* type = g_key_file_get_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE, nullptr);
        ok = type && (g_strcmp0(type, "Application") == 0 || g_strcmp0(type, "Link") == 0);
        g_free(type);
    }
    if (ok) {
        gchar* name = g_key_file_get_locale_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_NAME,
                                                   nullptr, nullptr);
        if (name && *name) item->label = CleanLabel(name);
        g_free(name);
        gchar* icon = g_key_file_get_locale_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_ICON,
                                                   nullptr, nullptr);
        if (icon) {
            std::string value = CleanLabel(icon);
            if (std::string chosen = LauncherIcon(value); !chosen.empty()) {
                item->iconName = chosen;
                item->iconFallbacks = {"application-x-executable"};
            }
        }
        g_free(icon);
    }
    g_key_file_free(file);
    return ok;
}

// The theme names of a content type's icon, looked up once per listing: a folder of thousands
// of files has few types.
using IconCache = std::map<std::string, DesktopItem>;

void SetTypeIcon(const std::string& contentType, IconCache* cache, DesktopItem* item) {
    auto it = cache->find(contentType);
    if (it == cache->end()) {
        DesktopItem names;
        if (GIcon* icon = g_content_type_get_icon(contentType.c_str())) {
            SetThemedIcon(icon, &names);
            g_object_unref(icon);
        }
        it = cache->emplace(contentType, std::move(names)).first;
    }
    item->iconName = it->second.iconName;
    item->iconFallbacks = it->second.iconFallbacks;
}

// The item for one entry; false for entries the desktop does not show.
bool ItemOf(GFileInfo* info, const std::string& folder, IconCache* icons, DesktopItem* item) {
    if (g_file_info_get_is_hidden(info) || g_file_info_get_is_backup(info)) return false;
    const char* name = g_file_info_get_name(info);
    if (!name || !*name) return false;
    *item = DesktopItem{};
    item->fileName = name;
    item->label = CleanLabel(g_file_info_get_display_name(info));
    if (item->label.empty()) {
        gchar* shown = g_filename_display_name(name);
        item->label = CleanLabel(shown);
        g_free(shown);
    }
    const GFileType type = g_file_info_get_file_type(info);
    item->isDirectory = type == G_FILE_TYPE_DIRECTORY;
    const char* contentType =
        g_file_info_get_attribute_string(info, G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE);
    item->contentType = item->isDirectory ? "inode/directory"
                        : contentType     ? contentType
                                          : "application/octet-stream";
    SetTypeIcon(item->contentType, icons, item);
    if (type == G_FILE_TYPE_REGULAR && EndsWith(item->fileName, ".desktop") &&
        g_file_info_get_size(info) <= goffset(kMaxLauncherBytes) &&
        ReadLauncher(folder + "/" + item->fileName, item)) {
        item->isLauncher = true;
        item->contentType = "application/x-desktop";
        // Trusted as file managers trust a launcher: the user may execute it, and where the
        // folder keeps metadata it is marked trusted there too.
        const bool executable =
            g_file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_ACCESS_CAN_EXECUTE);
        bool marked = true;
        if (g_file_info_has_attribute(info, "metadata::trusted")) {
            const char* value = g_file_info_get_attribute_string(info, "metadata::trusted");
            marked = value && (g_strcmp0(value, "true") == 0 || g_strcmp0(value, "yes") == 0);
        }
        item->trusted = executable && marked;
    }
    return true;
}

// Entries that cannot be looked at are skipped, this many at most before the listing ends.
constexpr int kMostUnreadable = 1000;

class GioDesktopFolder final : public DesktopFolder {
public:
    GioDesktopFolder(std::string path, GFile* file) : path_(std::move(path)), file_(file) {
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        monitor_ = g_file_monitor_directory(file_, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
        if (monitor_) {
            g_signal_connect(monitor_, "changed", G_CALLBACK(&GioDesktopFolder::OnChanged), this);
        } else {
            std::cerr << "lumetra: the desktop folder is not watched (" << (error ? error->message : "?")
                      << "); new files appear when it is listed again\n";
            g_clear_error(&error);
        }
        g_main_context_pop_thread_default(context_);
    }

    ~GioDesktopFolder() override {
        if (monitor_) {
            g_signal_handlers_disconnect_by_data(monitor_, this);
            g_file_monitor_cancel(monitor_);
            g_object_unref(monitor_);
        }
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_unref(context_);
        g_object_unref(file_);
    }

    const std::string& Path() const override { return path_; }

    std::vector<DesktopItem> List(std::string* error) override {
        std::vector<DesktopItem> items;
        GError* gerror = nullptr;
        GFileEnumerator* entries = g_file_enumerate_children(file_, kAttributes, G_FILE_QUERY_INFO_NONE,
                                                             nullptr, &gerror);
        if (!entries) {
            if (error) *error = gerror ? gerror->message : "the folder cannot be read";
            g_clear_error(&gerror);
            return items;
        }
        bool tooMany = false;
        IconCache icons;
        int unreadable = 0;
        for (;;) {
            GFileInfo* info = g_file_enumerator_next_file(entries, nullptr, &gerror);
            if (!info && gerror && ++unreadable <= kMostUnreadable) {
                // One entry that cannot be looked at (the enumerator has moved past it) does
                // not end the listing.
                g_clear_error(&gerror);
                continue;
            }
            if (!info) break;
            DesktopItem item;
            if (items.size() >= kMaxDesktopItems)
                tooMany = true;
            else if (ItemOf(info, path_, &icons, &item))
                items.push_back(std::move(item));
            g_object_unref(info);
            if (tooMany) break;
        }
        if (gerror) {
            if (error) *error = gerror->message;
            g_clear_error(&gerror);
        }
        g_object_unref(entries);
        if (tooMany && !saidTooMany_) {
            std::cerr << "lumetra: the desktop folder has more than " << kMaxDesktopItems
                      << " entries; the others are not shown\n";
            saidTooMany_ = true;
        }
        std::sort(items.begin(), items.end(),
                  [](const DesktopItem& a, const DesktopItem& b) { return a.fileName < b.fileName; });
        return items;
    }

    std::optional<DesktopItem> Query(const std::string& fileName) override {
        if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." ||
            fileName == "..")
            return std::nullopt;
        GFile* child = g_file_get_child(file_, fileName.c_str());
        GFileInfo* info = g_file_query_info(child, kAttributes, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
        g_object_unref(child);
        if (!info) return std::nullopt;
        DesktopItem item;
        IconCache icons;
        const bool shown = ItemOf(info, path_, &icons, &item);
        g_object_unref(info);
        if (!shown) return std::nullopt;
        return item;
    }

    bool TakeChanges() override {
        // Bounded: a folder changing without pause cannot hold the frame.
        for (int i = 0; i < 64 && g_main_context_iteration(context_, FALSE); ++i) {
        }
        return changed_.exchange(false);
    }

    std::vector<std::pair<std::string, std::string>> TakeRenames() override {
        return std::exchange(renames_, {});
    }

private:
    // What the icons show depends on an entry's name, type and permissions, and only for a
    // launcher on its contents: a file being written to (a download, a log) must not make a
    // large folder be listed again at every write.
    static void OnChanged(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                          gpointer self) {
        auto* folder = static_cast<GioDesktopFolder*>(self);
        if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT) return;
        if (event == G_FILE_MONITOR_EVENT_RENAMED && file && other &&
            folder->renames_.size() < kMostRenames) {
            gchar* from = g_file_get_basename(file);
            gchar* to = g_file_get_basename(other);
            if (from && to) folder->renames_.emplace_back(from, to);
            g_free(from);
            g_free(to);
        }
        if (event == G_FILE_MONITOR_EVENT_CHANGED) {
            gchar* name = file ? g_file_get_basename(file) : nullptr;
            const bool launcher = name && EndsWith(name, ".desktop");
            g_free(name);
            if (!launcher) return;
        }
        folder->changed_ = true;
    }

    // Renames kept between two looks; a storm of them beyond this only loses places.
    static constexpr size_t kMostRenames = 1000;

    std::string path_;
    GFile* file_ = nullptr;
    GMainContext* context_ = nullptr;
    GFileMonitor* monitor_ = nullptr;
    std::atomic<bool> changed_{false};
    std::vector<std::pair<std::string, std::string>> renames_;
    bool saidTooMany_ = false;
};

}  // namespace

std::unique_ptr<DesktopFolder> OpenDesktopFolder(const std::string& path, std::string* error) {
    if (path.empty() || path.front() != '/') {
        if (error) *error = "the desktop folder's path is not absolute: " + path;
        return nullptr;
    }
    GFile* file = g_file_new_for_path(path.c_str());
    if (g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) != G_FILE_TYPE_DIRECTORY) {
        if (error) *error = "the desktop folder " + path + " is not a folder";
        g_object_unref(file);
        return nullptr;
    }
    return std::make_unique<GioDesktopFolder>(path, file);
}

}  // namespace lumetra
