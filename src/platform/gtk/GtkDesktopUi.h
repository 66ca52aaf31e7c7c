#pragma once
// The tray icon, its menu and the settings dialog in GTK 3. The icon is a status-notifier item
// (libayatana-appindicator3, its menu exported over D-Bus); where no status-notifier watcher
// runs, the library shows it in the XEmbed tray instead. Tests reach the dialog's widgets
// through DialogWidget and the item through Indicator().

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DesktopUi.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _AppIndicator AppIndicator;
typedef struct _GDBusConnection GDBusConnection;

namespace lumetra {

class GtkDesktopUi final : public DesktopUi {
public:
    GtkDesktopUi();
    ~GtkDesktopUi() override;

    void Start(UiCommands& commands, bool showDialog, const std::string& banner) override;
    void ShowTray(bool shown) override;
    std::string TrayKind() const override;
    bool Dispatch() override;
    int BeginWait(std::vector<int>* readable) override;
    void EndWait() override;
    void ShowDialog(bool shown) override;
    bool DialogShown() const override;
    void Refresh() override;

    // The dialog window and its control of a number (DialogControl), null when none.
    GtkWidget* DialogWindow() const { return dialog_; }
    GtkWidget* DialogWidget(int control) const;
    GtkWidget* Menu() const { return menu_; }
    AppIndicator* Indicator() const { return indicator_; }

    // The folder holding the player's icon theme (hicolor/…/apps/lumetra.*), empty when
    // none was found beside the executable.
    static std::string IconThemeFolder();

private:
    struct Callbacks;
    GtkWidget* BuildDialog(const std::string& banner);
    GtkWidget* BuildMenu(const std::vector<MenuItem>& items);
    void Notify();
    void Settle();

    UiCommands* commands_ = nullptr;
    GtkWidget* dialog_ = nullptr;
    GtkWidget* menu_ = nullptr;
    AppIndicator* indicator_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    bool trayShown_ = false;
    bool updating_ = false;  // set while Refresh sets the controls: their signals are not commands
    std::map<int, GtkWidget*> controls_;
    std::map<int, GtkWidget*> menuItems_;
    // The main context's descriptors between BeginWait and EndWait.
    std::vector<char> pollFds_;  // GPollFD[]
    int pollCount_ = 0;
    int maxPriority_ = 0;
    bool waiting_ = false;
};

}  // namespace lumetra
