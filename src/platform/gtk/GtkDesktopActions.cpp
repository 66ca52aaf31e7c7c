// The desktop icons' actions through GIO and GTK.

#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>

#include <iostream>
#include <memory>

#include "platform/ui/DesktopActions.h"

namespace lumetra {

namespace {

// Copies the message and frees the error, so the caller must neither use nor free it afterwards; a
// null error gives "unknown error".
std::string TakeMessage(GError* error) {
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

// Without a default GDK display there is nowhere to show a dialog or menu, so the functions that
// show one return at once.
bool HasToolkit() {
    return gdk_display_get_default() != nullptr;
}

}  // namespace

// RunLauncher starts the launcher file's application, AsText opens the file with the default
// text/plain application, and any other choice uses the default handler for the file's URI.
// `error` is written without a check, so it must not be null.
bool OpenDesktopFile(const std::string& path, OpenHow how, std::string* error) {
    GError* gerror = nullptr;
    if (how == OpenHow::RunLauncher) {
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
        if (!info) {
            *error = "the launcher cannot be read";
            return false;
        }
        const gboolean ok = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &gerror);
        g_object_unref(info);
        if (!ok) *error = TakeMessage(gerror);
        return ok;
    }
    GFile* file = g_file_new_for_path(path.c_str());
    gboolean ok = FALSE;
    if (how == OpenHow::AsText) {
        GAppInfo* app = g_app_info_get_default_for_type("text/plain", FALSE);
        if (app) {
            // A one-element list built in place on the stack: nothing is allocated, and it lives
            // only for the launch call.
            GList files{file, nullptr, nullptr};
            ok = g_app_info_launch(app, &files, nullptr, &gerror);
            g_object_unref(app);
        } else {
            *error = "no application opens text files";
        }
    } else {
        gchar* uri = g_file_get_uri(file);
        ok = g_app_info_launch_default_for_uri(uri, nullptr, &gerror);
        g_free(uri);
    }
    g_object_unref(file);
    // With no text application, `gerror` stays null and `error` already holds its own message.
    if (!ok && gerror) *error = TakeMessage(gerror);
    return ok;
}

namespace {

// `data` is the GFile reference taken in ChooseApplicationFor. It is dropped here on every
// response, after the dialog is destroyed.
void OnChooserResponse(GtkDialog* d, gint response, gpointer data) {
    GFile* f = static_cast<GFile*>(data);
    if (response == GTK_RESPONSE_OK) {
        if (GAppInfo* app = gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(d))) {
            GList files{f, nullptr, nullptr};
            GError* error = nullptr;
            if (!g_app_info_launch(app, &files, nullptr, &error))
                std::cerr << "lumetra: cannot open the file: " << TakeMessage(error) << "\n";
            g_object_unref(app);
        }
    }
    gtk_widget_destroy(GTK_WIDGET(d));
    g_object_unref(f);
}

// `data` is the entry widget. The path comes from the dialog's data set in AskToRename, and both
// are read before the dialog is destroyed.
void OnRenameResponse(GtkDialog* d, gint response, gpointer data) {
    if (response == GTK_RESPONSE_OK) {
        const char* name = gtk_entry_get_text(GTK_ENTRY(data));
        const char* from = static_cast<const char*>(g_object_get_data(G_OBJECT(d), "lumetra-path"));
        // A display name: GIO turns it into the file system's bytes, and refuses a '/' or a
        // name that exists.
        GFile* file = g_file_new_for_path(from);
        GError* error = nullptr;
        // An empty name leaves both `renamed` and `error` null, so nothing is done and nothing is
        // reported.
        GFile* renamed = name && *name ? g_file_set_display_name(file, name, nullptr, &error) : nullptr;
        if (renamed) {
            g_object_unref(renamed);
        } else if (error) {
            std::cerr << "lumetra: cannot rename the file: " << TakeMessage(error) << "\n";
        }
        g_object_unref(file);
    }
    gtk_widget_destroy(GTK_WIDGET(d));
}

}  // namespace

// The dialog has no parent and nothing waits for it; OnChooserResponse releases `file` when the
// dialog answers.
void ChooseApplicationFor(const std::string& path) {
    if (!HasToolkit()) return;
    GFile* file = g_file_new_for_path(path.c_str());
    GtkWidget* dialog = gtk_app_chooser_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, file);
    g_signal_connect(dialog, "response", G_CALLBACK(OnChooserResponse), file);
    gtk_widget_show(dialog);
}

// `error` must not be null, since it is written on failure.
bool MoveFileToTrash(const std::string& path, std::string* error) {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* gerror = nullptr;
    const gboolean ok = g_file_trash(file, nullptr, &gerror);
    g_object_unref(file);
    if (!ok) *error = TakeMessage(gerror);
    return ok;
}

// The path copy is tied to the dialog with g_free as its destroy notify, so it lives as long as
// the dialog. Enter in the entry triggers the default Rename response.
void AskToRename(const std::string& path, const std::string& shownName) {
    if (!HasToolkit()) return;
    GtkWidget* dialog = gtk_dialog_new_with_buttons("Rename", nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
                                                    "_Cancel", GTK_RESPONSE_CANCEL, "_Rename",
                                                    GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), shownName.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), entry);
    g_object_set_data_full(G_OBJECT(dialog), "lumetra-path", g_strdup(path.c_str()), g_free);
    g_signal_connect(dialog, "response", G_CALLBACK(OnRenameResponse), entry);
    gtk_widget_show_all(dialog);
}

// Only file: URIs are accepted. A root path, a file already in the target folder and a directory
// (tested without following symlinks) are refused; otherwise the file is copied under the first
// free name.
bool CopyIntoFolder(const std::string& uri, const std::string& folder, std::string* copiedName,
                    std::string* error) {
    if (!g_str_has_prefix(uri.c_str(), "file:")) {
        *error = "only local files are copied";
        return false;
    }
    GFile* source = g_file_new_for_uri(uri.c_str());
    GFile* target = g_file_new_for_path(folder.c_str());
    bool ok = false;
    char* base = g_file_get_basename(source);
    GFile* parent = g_file_get_parent(source);
    if (!base || !*base || g_strcmp0(base, "/") == 0) {
        *error = "the address names no file";
    } else if (parent && g_file_equal(parent, target)) {
        *error = "the file is in the desktop folder already";
    } else if (g_file_query_file_type(source, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr) ==
               G_FILE_TYPE_DIRECTORY) {
        *error = "folders are not copied";
    } else {
        const std::string name = base;
        const size_t dot = name.rfind('.');
        // A leading dot (".bashrc") keeps the whole name as the stem. "a.tar.gz" splits into
        // "a.tar" and ".gz", so the second try is "a.tar (2).gz".
        const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        const std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
        // Tries "report.pdf", then "report (2).pdf", and so on up to "report (100).pdf".
        for (int n = 1; n <= 100 && !ok; ++n) {
            const std::string candidate = n == 1 ? name : stem + " (" + std::to_string(n) + ")" + ext;
            GFile* to = g_file_get_child(target, candidate.c_str());
            GError* gerror = nullptr;
            // Without an overwrite flag an existing target fails with G_IO_ERROR_EXISTS, which
            // moves on to the next name. NOFOLLOW_SYMLINKS copies a link as a link.
            ok = g_file_copy(source, to, static_cast<GFileCopyFlags>(G_FILE_COPY_NOFOLLOW_SYMLINKS),
                             nullptr, nullptr, nullptr, &gerror);
            g_object_unref(to);
            if (ok) {
                *copiedName = candidate;
            } else if (!g_error_matches(gerror, G_IO_ERROR, G_IO_ERROR_EXISTS)) {
                *error = TakeMessage(gerror);
                break;
            } else {
                g_error_free(gerror);
            }
        }
        // Reached after all 100 names exist; this assumes `error` arrives empty.
        if (!ok && error->empty()) *error = "no free name in the folder";
    }
    g_free(base);
    if (parent) g_object_unref(parent);
    g_object_unref(source);
    g_object_unref(target);
    return ok;
}

namespace {

// Owns the entries for as long as the menu lives; DeletePopupState frees it when the menu is
// destroyed.
struct PopupState {
    std::vector<PopupEntry> entries;
};

// The one menu currently shown; OnPopupDestroy clears it.
GtkWidget* openPopup = nullptr;

// The item's index is stored on it as a pointer-sized integer. It is checked against the list, and
// an entry without a `run` does nothing.
void OnPopupActivate(GtkMenuItem* it, gpointer data) {
    auto* s = static_cast<PopupState*>(data);
    const size_t index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(it), "lumetra-index"));
    if (index < s->entries.size() && s->entries[index].run) s->entries[index].run();
}

// Clears only when the destroyed menu is the current one, so an older menu's destruction leaves a
// newer one in place.
void OnPopupDestroy(GtkWidget* w, gpointer) {
    if (openPopup == w) openPopup = nullptr;
}

void DeletePopupState(gpointer p) {
    delete static_cast<PopupState*>(p);
}

}  // namespace

// Replaces any menu already open. An entry with an empty label becomes a separator and gets no
// index or handler.
void ShowPopupMenu(int x, int y, std::vector<PopupEntry> entries) {
    if (!HasToolkit()) return;
    if (openPopup) gtk_widget_destroy(openPopup);
    GtkWidget* menu = gtk_menu_new();
    openPopup = menu;
    auto* state = new PopupState{std::move(entries)};
    // Ties the state to the menu's life, so the raw pointer given to the activate handlers stays
    // valid while any item can fire.
    g_object_set_data_full(G_OBJECT(menu), "lumetra-entries", state, DeletePopupState);
    for (size_t i = 0; i < state->entries.size(); ++i) {
        const PopupEntry& entry = state->entries[i];
        GtkWidget* item = entry.label.empty() ? gtk_separator_menu_item_new()
                                              : gtk_menu_item_new_with_label(entry.label.c_str());
        gtk_widget_set_sensitive(item, entry.sensitive);
        if (!entry.label.empty()) {
            g_object_set_data(G_OBJECT(item), "lumetra-index", GSIZE_TO_POINTER(i));
            g_signal_connect(item, "activate", G_CALLBACK(OnPopupActivate), state);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    g_signal_connect(menu, "destroy", G_CALLBACK(OnPopupDestroy), nullptr);
    gtk_widget_show_all(menu);
    // A 1×1 rectangle on the root window, so `x` and `y` are screen coordinates and the menu's
    // top-left corner sits there.
    GdkWindow* root = gdk_get_default_root_window();
    const GdkRectangle at{x, y, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(menu), root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           nullptr);
}

}  // namespace lumetra
