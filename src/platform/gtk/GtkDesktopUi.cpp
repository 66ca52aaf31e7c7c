/*
 * Drives the tray item, its menu and the settings dialog on GTK 3 from a UiCommands object, and
 * lets the host's own loop run GLib's default main context. Start builds the dialog and menu from
 * the commands' state, registers the indicator and pumps the context until the bus work settles.
 * After that the host either calls Dispatch each frame, or brackets its own wait with BeginWait
 * and EndWait, which share the poll descriptors and priority kept on the object. Widget signals
 * reach OnDialogControl or OnMenuCommand through Callbacks, and Refresh pushes the commands' state
 * back into the widgets with updating_ set, so those pushes are not sent back as commands.
 */
#include "platform/gtk/GtkDesktopUi.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <libnotify/notify.h>

#include <cmath>
#include <filesystem>
#include <iostream>

#include "platform/posix/UserPaths.h"

namespace lumetra {
namespace {

// The one icon name used for the indicator, the dialog's window icon and the start-up
// notification; it is looked up in the default theme after IconThemeFolder's folder has been
// appended to the search path.
constexpr const char* kIconName = "lumetra";
// Bounds the work one Dispatch does, so that a source that is always ready cannot hold the
// frame loop.
constexpr int kMostIterations = 16;
// A descriptor the main context waits on for anything but input is looked at this often.
constexpr int kIdleCheckMs = 5;
// How long start-up waits for the tray item's bus work to finish.
constexpr int kSettleQuietMs = 30;
// Settle returns once no source has dispatched for 30 ms, but never later than 300 ms after it
// began, even if the bus keeps delivering.
constexpr int kSettleMostMs = 300;

// Dialog units of the dialog's layout, in pixels (the dialog font is about 8 points).
constexpr int kUnitX = 3;  // a quarter of an average character is 1.5 px: the layout is doubled
// With these units a 6-unit gap is 18 px across and 12 px down, and a 96 by 18 unit button is 288
// by 36 px.
constexpr int kUnitY = 2;

// Names the widget after its control number, e.g. control 7 becomes "control-7", so it can be
// found by name without the controls_ map.
void SetControlName(GtkWidget* widget, int control) {
    const std::string name = "control-" + std::to_string(control);
    gtk_widget_set_name(widget, name.c_str());
}

}  // namespace

// Signal handlers: the widget's control number is kept on the widget.
struct GtkDesktopUi::Callbacks {
    // Reads back the number stored under "lumetra-control" by BuildMenu or by BuildDialog's keep;
    // a widget with nothing stored yields 0.
    static int ControlOf(GtkWidget* widget) {
        return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "lumetra-control"));
    }
    // Drops the signal while Refresh is setting widgets, or while commands_ is null (before Start,
    // or once the destructor has cleared it), so programmatic changes never loop back as commands.
    static void Send(GtkDesktopUi* ui, int control, int value) {
        if (ui->updating_ || !ui->commands_) return;
        ui->commands_->OnDialogControl(control, value);
    }
    // A button carries no value, so 0 is sent.
    static void Clicked(GtkButton* button, gpointer ui) {
        Send(static_cast<GtkDesktopUi*>(ui), ControlOf(GTK_WIDGET(button)), 0);
    }
    static void Toggled(GtkToggleButton* box, gpointer ui) {
        Send(static_cast<GtkDesktopUi*>(ui), ControlOf(GTK_WIDGET(box)),
             gtk_toggle_button_get_active(box) ? 1 : 0);
    }
    // Sends the chosen row's index; GTK reports -1 when no row is active.
    static void Chosen(GtkComboBox* list, gpointer ui) {
        Send(static_cast<GtkDesktopUi*>(ui), ControlOf(GTK_WIDGET(list)),
             gtk_combo_box_get_active(list));
    }
    // Rounds the slider's double to the nearest integer, e.g. 49.6 sends 50; BuildDialog gives it
    // the range 0 to 100.
    static void Moved(GtkRange* slider, gpointer ui) {
        Send(static_cast<GtkDesktopUi*>(ui), ControlOf(GTK_WIDGET(slider)),
             static_cast<int>(std::lround(gtk_range_get_value(slider))));
    }
    // The window's close button hides the dialog, as "Hide this window" does.
    static gboolean Closing(GtkWidget*, GdkEvent*, gpointer ui) {
        auto* self = static_cast<GtkDesktopUi*>(ui);
        // Goes straight to OnDialogControl with kCtlHide; this handler does not hide the window
        // itself, that is left to the commands.
        if (self->commands_) self->commands_->OnDialogControl(kCtlHide, 0);
        // TRUE stops GTK's default handling, so the window is not destroyed and dialog_ stays
        // valid for ShowDialog.
        return TRUE;
    }
    // Connected with g_signal_connect_after, so a check or radio item's active state has already
    // flipped when this runs.
    static void Activated(GtkMenuItem* item, gpointer ui) {
        auto* self = static_cast<GtkDesktopUi*>(ui);
        if (self->updating_ || !self->commands_) return;
        // A radio item is activated when it leaves the group's choice too; only the new
        // choice is a command.
        if (GTK_IS_RADIO_MENU_ITEM(item) &&
            !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
            return;
        self->commands_->OnMenuCommand(ControlOf(GTK_WIDGET(item)));
        // A check item's own toggle may differ from what the command decided: set it again.
        self->Refresh();
    }
};

// gtk_init_check fails when no display can be opened; the message is then written through error
// and no object is made, so callers must pass a non-null error.
std::unique_ptr<DesktopUi> DesktopUi::Open(std::string* error) {
    if (!gtk_init_check(nullptr, nullptr)) {
        *error = "the desktop toolkit cannot open the display";
        return nullptr;
    }
    return std::make_unique<GtkDesktopUi>();
}

// Nothing is built until Start; every pointer member starts null, which the destructor and Refresh
// rely on.
GtkDesktopUi::GtkDesktopUi() = default;

GtkDesktopUi::~GtkDesktopUi() {
    commands_ = nullptr;  // the player may be gone: what is still queued does nothing
    // The item is set passive before its reference is dropped, so it leaves the tray.
    if (indicator_) {
        app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(indicator_);
    }
    // The dialog toplevel is destroyed directly; the menu also holds the reference sunk in Start,
    // released right after its destroy.
    if (dialog_) gtk_widget_destroy(dialog_);
    if (menu_) {
        gtk_widget_destroy(menu_);
        g_object_unref(menu_);  // the reference taken when it was made
    }
    // Let the bus see the item go before the process does.
    for (int i = 0; i < kMostIterations && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    // The bus connection taken in Start is released only after the pumping above.
    if (bus_) g_object_unref(bus_);
    // Only undone when Notify's notify_init succeeded.
    if (notify_is_initted()) notify_uninit();
}

// Takes the executable's folder's parent and adds share/icons: for /opt/x/bin/lumetra that is
// /opt/x/share/icons, returned only when it holds a hicolor folder.
std::string GtkDesktopUi::IconThemeFolder() {
    namespace fs = std::filesystem;
    const std::string exe = CurrentExecutablePath();
    if (exe.empty()) return {};
    // Filesystem errors make is_directory report false instead of throwing.
    std::error_code ignored;
    const fs::path folder = fs::path(exe).parent_path().parent_path() / "share" / "icons";
    return fs::is_directory(folder / "hicolor", ignored) ? folder.string() : std::string();
}

void GtkDesktopUi::Start(UiCommands& commands, bool showDialog, const std::string& banner) {
    commands_ = &commands;
    // The session bus is joined here, at start-up, rather than by the item in the background:
    // a started player then has its connection made and does no more of that work later.
    GError* error = nullptr;
    // A failed connection leaves bus_ null and its error is discarded; start-up goes on without
    // it.
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    g_clear_error(&error);
    const std::string icons = IconThemeFolder();
    if (!icons.empty()) gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icons.c_str());

    // The dialog is built and filled from the commands before it may be shown, so it never appears
    // with default values.
    dialog_ = BuildDialog(banner);
    Refresh();
    if (showDialog) gtk_widget_show(dialog_);

    // Built from the same Menu() list Refresh reads; the floating reference is sunk so this object
    // owns menu_ independently of the indicator.
    menu_ = BuildMenu(commands.Menu());
    g_object_ref_sink(menu_);
    indicator_ = app_indicator_new("lumetra", kIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!icons.empty()) app_indicator_set_icon_theme_path(indicator_, icons.c_str());
    app_indicator_set_title(indicator_, ui_text::kTooltip);
    app_indicator_set_menu(indicator_, GTK_MENU(menu_));
    // Runs again now that menu_ exists, setting the check and radio items the first call had
    // nothing to set.
    Refresh();
    ShowTray(true);
    Notify();
    // Settle comes last, so the item's registration and the notification go out on the bus before
    // Start returns.
    Settle();
}

void GtkDesktopUi::Settle() {
    // The item's registration and its menu's export take a few round trips on the bus: let
    // them finish now (until nothing has come for kSettleQuietMs, at most kSettleMostMs).
    const gint64 end = g_get_monotonic_time() + kSettleMostMs * 1000;
    // If the first Dispatch finds nothing and the next 31 ms also find nothing, the loop ends
    // after about 31 ms; a steady stream of work keeps it going up to the 300 ms end.
    gint64 quietSince = g_get_monotonic_time();
    while (g_get_monotonic_time() < end) {
        if (Dispatch()) {
            quietSince = g_get_monotonic_time();
        } else if (g_get_monotonic_time() - quietSince > kSettleQuietMs * 1000) {
            break;
        } else {
            // Sleeping 1 ms between empty checks keeps the wait from spinning.
            g_usleep(1000);
        }
    }
}

void GtkDesktopUi::Notify() {
    // A desktop without a notification service says nothing: the player runs on.
    if (!notify_init(ui_text::kRunningTitle)) return;
    NotifyNotification* note =
        notify_notification_new(ui_text::kRunningTitle, ui_text::kRunning, kIconName);
    GError* error = nullptr;
    // A failed show is only cleared.
    if (!notify_notification_show(note, &error)) g_clear_error(&error);
    g_object_unref(note);
}

// The flag is kept even when there is no indicator yet; the status is set only once one exists.
void GtkDesktopUi::ShowTray(bool shown) {
    trayShown_ = shown;
    if (indicator_) {
        app_indicator_set_status(indicator_,
                                 shown ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
    }
}

// The indicator's "connected" property tells whether a status-notifier watcher took the item;
// otherwise the XEmbed tray is reported.
std::string GtkDesktopUi::TrayKind() const {
    if (!indicator_ || !trayShown_) return "none";
    gboolean connected = FALSE;
    g_object_get(indicator_, "connected", &connected, nullptr);
    return connected ? "status notifier" : "XEmbed tray";
}

// Runs at most kMostIterations non-blocking iterations, stopping at the first that dispatched
// nothing; true when at least one did work.
bool GtkDesktopUi::Dispatch() {
    bool any = false;
    for (int i = 0; i < kMostIterations && g_main_context_iteration(nullptr, FALSE); ++i) any = true;
    return any;
}

// Performs GLib's prepare and query steps of one main-loop iteration and hands the host the input
// descriptors to wait on, returning the wait in ms (-1 for none, 0 when a source is ready).
// EndWait must follow to check, dispatch and release the context. A second call before EndWait, or
// a context owned by another thread, returns 0 and adds no descriptors.
int GtkDesktopUi::BeginWait(std::vector<int>* readable) {
    GMainContext* context = g_main_context_default();
    if (waiting_ || !g_main_context_acquire(context)) return 0;
    waiting_ = true;
    int timeout = -1;
    if (g_main_context_prepare(context, &maxPriority_)) timeout = 0;  // something is ready now
    // Queries into pollFds_ as raw bytes; when the context reports more descriptors than fit, the
    // buffer grows to that count and the query repeats, e.g. 3 descriptors with room for 0 grow it
    // to 3 GPollFD and loop once more.
    for (;;) {
        auto* fds = reinterpret_cast<GPollFD*>(pollFds_.data());
        const int capacity = static_cast<int>(pollFds_.size() / sizeof(GPollFD));
        int sourceTimeout = -1;
        pollCount_ = g_main_context_query(context, maxPriority_, &sourceTimeout, fds, capacity);
        if (pollCount_ <= capacity) {
            // A ready source keeps the 0 timeout; otherwise the sources' own timeout is used.
            if (timeout != 0) timeout = sourceTimeout;
            break;
        }
        pollFds_.resize(static_cast<size_t>(pollCount_) * sizeof(GPollFD));
    }
    const auto* fds = reinterpret_cast<const GPollFD*>(pollFds_.data());
    for (int i = 0; i < pollCount_; ++i) {
        // Only input descriptors go to the host; the others are not waited on, so the timeout is
        // cut to kIdleCheckMs, e.g. -1 or 100 becomes 5, and EndWait polls them.
        if (fds[i].events & G_IO_IN) {
            readable->push_back(fds[i].fd);
        } else if (fds[i].events && (timeout < 0 || timeout > kIdleCheckMs)) {
            timeout = kIdleCheckMs;  // waits for output: looked at again soon
        }
    }
    return timeout;
}

// Polls the saved descriptors with zero timeout to fill in their results, then lets GLib check and
// dispatch ready sources at the priority prepare found; does nothing unless BeginWait acquired the
// context.
void GtkDesktopUi::EndWait() {
    if (!waiting_) return;
    GMainContext* context = g_main_context_default();
    auto* fds = reinterpret_cast<GPollFD*>(pollFds_.data());
    // What is ready now (the wait itself said only that something may be).
    g_poll(fds, static_cast<guint>(pollCount_), 0);
    if (g_main_context_check(context, maxPriority_, fds, pollCount_)) g_main_context_dispatch(context);
    // Cleared only after dispatch, so a BeginWait made from a callback during dispatch returns 0.
    waiting_ = false;
    g_main_context_release(context);
}

void GtkDesktopUi::ShowDialog(bool shown) {
    if (!dialog_) return;
    if (shown) {
        // Refreshed first so the controls match the current state; gtk_window_present then raises
        // it even when it is already visible.
        Refresh();
        gtk_window_present(GTK_WINDOW(dialog_));
    } else {
        gtk_widget_hide(dialog_);
    }
}

bool GtkDesktopUi::DialogShown() const {
    return dialog_ && gtk_widget_get_visible(dialog_);
}

// Null for any number BuildDialog never kept.
GtkWidget* GtkDesktopUi::DialogWidget(int control) const {
    const auto found = controls_.find(control);
    return found == controls_.end() ? nullptr : found->second;
}

// Reads both the dialog state and a fresh Menu() list from commands_ on each call, matching menu
// items to widgets by command number.
void GtkDesktopUi::Refresh() {
    if (!commands_) return;
    updating_ = true;
    if (dialog_) {
        const DialogState state = commands_->Dialog();
        // controls_.at throws for a control BuildDialog did not keep; each one ticked or set below
        // is kept there.
        const auto tick = [&](int control, bool on) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(controls_.at(control)), on);
        };
        tick(kCtlDontShow, state.dontShowAtStartup);
        tick(kCtlAutorun, state.autorun);
        tick(kCtlMute, state.mute);
        tick(kCtlShowIcons, state.iconsShown);
        gtk_widget_set_sensitive(controls_.at(kCtlShowIcons), state.iconsAvailable);
        gtk_combo_box_set_active(GTK_COMBO_BOX(controls_.at(kCtlPriority)), state.priority);
        gtk_combo_box_set_active(GTK_COMBO_BOX(controls_.at(kCtlPicPos)), state.picturePosition);
        gtk_range_set_value(GTK_RANGE(controls_.at(kCtlVolume)), state.volume);
    }
    if (menu_) {
        std::vector<const MenuItem*> items;
        // Held in a local so the pointers gathered into items stay valid through the loop below;
        // only top-level items and their direct children are gathered.
        const std::vector<MenuItem> menu = commands_->Menu();
        for (const MenuItem& item : menu) {
            items.push_back(&item);
            for (const MenuItem& child : item.children) items.push_back(&child);
        }
        for (const MenuItem* item : items) {
            const auto widget = menuItems_.find(item->command);
            // Command 0, or a command with no built widget, is skipped.
            if (item->command == 0 || widget == menuItems_.end()) continue;
            gtk_widget_set_sensitive(widget->second, item->sensitive);
            if (GTK_IS_CHECK_MENU_ITEM(widget->second)) {
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget->second), item->checked);
            }
        }
    }
    updating_ = false;
}

// Builds one GtkMenu per level, recursing for submenus; all radio items of one level share a
// single group started by the first, and a nested menu starts its own.
GtkWidget* GtkDesktopUi::BuildMenu(const std::vector<MenuItem>& items) {
    GtkWidget* menu = gtk_menu_new();
    GSList* radioGroup = nullptr;
    for (const MenuItem& item : items) {
        GtkWidget* widget = nullptr;
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                widget = gtk_separator_menu_item_new();
                break;
            case MenuItem::Kind::Submenu:
                widget = gtk_menu_item_new_with_label(item.label.c_str());
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), BuildMenu(item.children));
                break;
            case MenuItem::Kind::Check:
                widget = gtk_check_menu_item_new_with_label(item.label.c_str());
                break;
            case MenuItem::Kind::Radio:
                widget = gtk_radio_menu_item_new_with_label(radioGroup, item.label.c_str());
                radioGroup = gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(widget));
                break;
            case MenuItem::Kind::Command:
                widget = gtk_menu_item_new_with_label(item.label.c_str());
                break;
        }
        // Items with command 0 get no handler and no menuItems_ entry; a repeated command number
        // leaves only its last widget in menuItems_.
        if (item.command != 0) {
            g_object_set_data(G_OBJECT(widget), "lumetra-control", GINT_TO_POINTER(item.command));
            g_signal_connect_after(widget, "activate", G_CALLBACK(Callbacks::Activated), this);
            menuItems_[item.command] = widget;
        }
        gtk_widget_set_sensitive(widget, item.sensitive);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
        gtk_widget_show(widget);
    }
    return menu;
}

GtkWidget* GtkDesktopUi::BuildDialog(const std::string& banner) {
    namespace t = ui_text;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), t::kDialogTitle);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_icon_name(GTK_WINDOW(window), kIconName);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    // Routed to Closing, which keeps the window alive.
    g_signal_connect(window, "delete-event", G_CALLBACK(Callbacks::Closing), this);

    GtkWidget* outer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6 * kUnitY);
    gtk_container_set_border_width(GTK_CONTAINER(outer), 6 * kUnitX);
    gtk_container_add(GTK_CONTAINER(window), outer);

    GtkWidget* bannerLabel = gtk_label_new(banner.c_str());
    gtk_label_set_justify(GTK_LABEL(bannerLabel), GTK_JUSTIFY_CENTER);
    gtk_box_pack_start(GTK_BOX(outer), bannerLabel, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(outer), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

    GtkWidget* columns = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6 * kUnitX);
    gtk_box_pack_start(GTK_BOX(outer), columns, TRUE, TRUE, 0);

    // Each dialog control goes through keep: its number on the widget for the handlers, its name,
    // and the controls_ entry Refresh and DialogWidget use.
    const auto keep = [&](GtkWidget* widget, int control) {
        g_object_set_data(G_OBJECT(widget), "lumetra-control", GINT_TO_POINTER(control));
        SetControlName(widget, control);
        controls_[control] = widget;
        return widget;
    };
    const auto button = [&](const char* label, int control) {
        GtkWidget* b = keep(gtk_button_new_with_label(label), control);
        gtk_widget_set_size_request(b, 96 * kUnitX / 2 * 2, 18 * kUnitY);
        g_signal_connect(b, "clicked", G_CALLBACK(Callbacks::Clicked), this);
        return b;
    };
    const auto box = [&](const char* label, int control) {
        GtkWidget* b = keep(gtk_check_button_new_with_label(label), control);
        g_signal_connect(b, "toggled", G_CALLBACK(Callbacks::Toggled), this);
        return b;
    };
    // Each list takes exactly the first three entries it is given, so kPriorities and kPositions
    // need at least three.
    const auto list = [&](const char* const* entries, int control) {
        GtkWidget* l = keep(gtk_combo_box_text_new(), control);
        for (int i = 0; i < 3; ++i) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(l), entries[i]);
        g_signal_connect(l, "changed", G_CALLBACK(Callbacks::Chosen), this);
        return l;
    };

    GtkWidget* left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6 * kUnitY);
    gtk_box_pack_start(GTK_BOX(columns), left, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left), button(t::kMoreWallpapersButton, kCtlMoreWallpapers), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left), button(t::kFaq, kCtlFaq), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left), button(t::kHide, kCtlHide), FALSE, FALSE, 0);
    // pack_end stacks upward from the bottom, so the later box (Don't show) sits above Autorun.
    gtk_box_pack_end(GTK_BOX(left), box(t::kAutorun, kCtlAutorun), FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(left), box(t::kDontShow, kCtlDontShow), FALSE, FALSE, 0);

    GtkWidget* group = gtk_frame_new(t::kGroup);
    gtk_box_pack_start(GTK_BOX(columns), group, TRUE, TRUE, 0);
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 3 * kUnitY);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 3 * kUnitX);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 3 * kUnitX);
    gtk_container_add(GTK_CONTAINER(group), grid);
    const auto label = [](const char* text) {
        GtkWidget* l = gtk_label_new(text);
        gtk_label_set_xalign(GTK_LABEL(l), 0);
        return l;
    };
    gtk_grid_attach(GTK_GRID(grid), label(t::kPriority), 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), list(t::kPriorities, kCtlPriority), 1, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), label(t::kPicturePosition), 0, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), list(t::kPositions, kCtlPicPos), 1, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), box(t::kShowIcons, kCtlShowIcons), 0, 2, 2, 1);
    gtk_grid_attach(GTK_GRID(grid), box(t::kMute, kCtlMute), 0, 3, 2, 1);
    gtk_grid_attach(GTK_GRID(grid), label(t::kVolume), 0, 4, 2, 1);
    // 0 to 100 in steps of 1, page step 10, marks every 10, with the value itself not drawn.
    GtkWidget* slider = keep(gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1), kCtlVolume);
    gtk_scale_set_draw_value(GTK_SCALE(slider), FALSE);
    for (int tick = 0; tick <= 100; tick += 10) {
        gtk_scale_add_mark(GTK_SCALE(slider), tick, GTK_POS_BOTTOM, nullptr);
    }
    gtk_range_set_increments(GTK_RANGE(slider), 1, 10);
    g_signal_connect(slider, "value-changed", G_CALLBACK(Callbacks::Moved), this);
    gtk_widget_set_hexpand(slider, TRUE);
    gtk_grid_attach(GTK_GRID(grid), slider, 0, 5, 2, 1);

    // Shows the contents only; the window stays hidden until Start or ShowDialog shows it.
    gtk_widget_show_all(outer);
    return window;
}

bool OpenWebAddress(const std::string& address) {
    GError* error = nullptr;
    // GIO's default handler for the address's scheme is tried first.
    if (g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) return true;
    g_clear_error(&error);
    // No handler known to GIO: the desktop's opener, the address its one argument.
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(address.c_str()), nullptr};
    // True only means xdg-open was started, not that it opened the address; its output and errors
    // go to /dev/null.
    const gboolean started =
        g_spawn_async(nullptr, argv, nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                               G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, &error);
    g_clear_error(&error);
    return started;
}

// Usable without a DesktopUi: it initialises GTK itself and returns false when no display can be
// opened.
bool ShowErrorBox(const std::string& title, const std::string& text) {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                            GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    // Blocks in its own loop until OK or close.
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // Remaining pending events are handled before returning.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return true;
}

}  // namespace lumetra
