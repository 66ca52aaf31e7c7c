// The settings dialog and the menu in GTK under Xvfb, driven through GTK's own calls (which
// emit the signals a user's click does), against the real controller, a settings store of
// the test's own and a fake player. With LUMETRA_SCREENSHOTS=DIR the dialog and the open menu
// are also written to DIR as PNG (docs/images).

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gtk/GtkDesktopUi.h"
#include "shell/Autostart.h"
#include "shell/SettingsStore.h"
#include "shell/TrayController.h"
#include "support/TempDir.h"

namespace lumetra {
namespace {

using test::TempDir;

// Records what the controller applies. Position −1 and volume 999 stay until a call sets them, and
// the icon calls report that there is no icon layer.
struct FakePlayer final : PlayerControl {
    void SetPicturePosition(int mode) override { position = mode; }
    void ApplySound(uint32_t v, bool m) override { volume = v, mute = m; }
    void SetIconSmoothing(bool smooth) override { smoothing = smooth; }
    bool IconsAvailable() override { return false; }
    bool IconsShown() override { return false; }
    void ToggleIcons() override {}
    void Exit() override { ++exits; }
    int position = -1;
    uint32_t volume = 999;
    bool mute = false, smoothing = false;
    int exits = 0;
};

// Dispatches pending main-loop events without blocking. It stops when none are left or after 200
// rounds, so events queued by GTK calls are handled before the checks.
void Settle() {
    for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

class GtkDialogTest : public ::testing::Test {
protected:
    // gtk_init_check fails without a display, so the whole suite stops with the hint to run under
    // Xvfb.
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "run under Xvfb"; }

    // The settings key is opened before the UI starts. ui.Start builds the dialog through the
    // controller, and the controller gets the view only once the UI exists.
    void SetUp() override {
        ASSERT_TRUE(settings.OpenKey());
        ui.Start(controller, /*showDialog=*/true, "Lumetra Maker\nAnimated desktop background, version 0.1.0");
        controller.SetView(&ui);
        Settle();
    }
    // Reads through a second store over the same folder, so only what the first one wrote is seen.
    // 999 is the default passed for a name never stored.
    uint32_t Stored(std::string_view name) { return SettingsStore(dir.Path()).ReadSetting(name, 999); }
    GtkWidget* Control(int id) {
        // Uses EXPECT rather than ASSERT because the helper returns a value; a missing control
        // reports its id.
        GtkWidget* w = ui.DialogWidget(id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    bool Ticked(int id) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Control(id))); }
    // The menu item with a label, searched through the submenus.
    static GtkWidget* MenuItemLabelled(GtkWidget* menu, const std::string& label) {
        GtkWidget* found = nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
        // Searches depth first: an item's own label is tested before its submenu, and the loop
        // ends at the first match.
        for (GList* c = children; c && !found; c = c->next) {
            GtkWidget* item = GTK_WIDGET(c->data);
            const char* text = GTK_IS_MENU_ITEM(item) ? gtk_menu_item_get_label(GTK_MENU_ITEM(item)) : nullptr;
            if (text && label == text) found = item;
            GtkWidget* sub = GTK_IS_MENU_ITEM(item) ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) : nullptr;
            if (!found && sub) found = MenuItemLabelled(sub, label);
        }
        // gtk_container_get_children hands back a new list without taking references to the
        // widgets, so only the list is freed.
        g_list_free(children);
        return found;
    }

    // Members are built in declaration order: both folders exist before the store and the
    // autostart that use them, and the controller comes after everything it refers to. ui is
    // declared last, so it is destroyed first.
    TempDir dir, autostartDir;
    SettingsStore settings{dir.Path()};
    Autostart autostart{autostartDir.Path(), "/opt/lumetra/bin/lumetra"};
    FakePlayer player;
    std::vector<std::string> opened;
    TrayController controller{settings, autostart, player,
                              [this](const std::string& a) {
                                  opened.push_back(a);
                                  return true;
                              },
                              1};
    GtkDesktopUi ui;
};

TEST_F(GtkDialogTest, StartsFromTheSettingsWithEveryControl) {
    EXPECT_TRUE(ui.DialogShown());
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(ui.DialogWindow())), "Settings");
    // The defaults: nothing ticked but mute, the second priority entry, the third position entry,
    // and volume 100.
    EXPECT_FALSE(Ticked(kCtlDontShow));
    EXPECT_FALSE(Ticked(kCtlAutorun));
    EXPECT_TRUE(Ticked(kCtlMute));  // the default: muted
    EXPECT_FALSE(Ticked(kCtlShowIcons));
    EXPECT_FALSE(gtk_widget_get_sensitive(Control(kCtlShowIcons)));  // no icon layer yet
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Control(kCtlPriority))), 1);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Control(kCtlPicPos))), 2);
    EXPECT_EQ(gtk_range_get_value(GTK_RANGE(Control(kCtlVolume))), 100);
    struct Label {
        int control;
        const char* text;
    };
    for (const Label& l : {Label{kCtlMoreWallpapers, "Get more wallpapers\u2026"},
                           Label{kCtlFaq, "Open FAQ"}, Label{kCtlHide, "Hide this window"},
                           Label{kCtlDontShow, "Don\u2019t show this at startup"},
                           Label{kCtlAutorun, "Start at login"}, Label{kCtlShowIcons, "Show desktop icons"},
                           Label{kCtlMute, "Mute sound"}}) {
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(Control(l.control))), l.text);
    }
    // Nothing was stored or applied by setting the controls up.
    EXPECT_FALSE(std::filesystem::exists(settings.FilePath()));
    EXPECT_EQ(player.position, -1);
}

TEST_F(GtkDialogTest, EachControlStoresItsValue) {
    // GTK's setters emit the same signals as a click and handle them at once, so each value can be
    // read back straight after.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Control(kCtlDontShow)), TRUE);
    // Ticking the "don't show" box stores 0 under the show-dialog name: the stored value is the
    // opposite of the box.
    EXPECT_EQ(Stored(kShowDialogName), 0u);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Control(kCtlMute)), FALSE);
    EXPECT_EQ(Stored(kMuteName), 0u);
    gtk_combo_box_set_active(GTK_COMBO_BOX(Control(kCtlPriority)), 0);
    EXPECT_EQ(Stored(kSleepTimeName), 0u);
    gtk_combo_box_set_active(GTK_COMBO_BOX(Control(kCtlPicPos)), 1);
    EXPECT_EQ(Stored(kPicPosName), 1u);
    EXPECT_EQ(player.position, 1);
    gtk_range_set_value(GTK_RANGE(Control(kCtlVolume)), 40);
    EXPECT_EQ(Stored(kSoundVolumeName), 40u);
    // The volume reaches the player with mute off, since the mute box was unticked above.
    EXPECT_EQ(player.volume, 40u);
    EXPECT_FALSE(player.mute);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Control(kCtlAutorun)), TRUE);
    EXPECT_TRUE(autostart.IsAutorunEnabled());
    gtk_button_clicked(GTK_BUTTON(Control(kCtlMoreWallpapers)));
    gtk_button_clicked(GTK_BUTTON(Control(kCtlFaq)));
    ASSERT_EQ(opened.size(), 2u);
    // The clicks run in order, so the second address opened is the FAQ's.
    EXPECT_EQ(opened[1], FaqAddress());

    // The menu shows the dialog's choices, and its choice moves the dialog's list.
    GtkWidget* fit = MenuItemLabelled(ui.Menu(), "Fit");
    ASSERT_NE(fit, nullptr);
    // Position 1, chosen in the dialog above, shows in the menu as a checked Fit.
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(fit)));
    // Stretch is position 0: choosing it from the menu stores 0, moves the combo box to it and
    // unchecks Fit.
    gtk_menu_item_activate(GTK_MENU_ITEM(MenuItemLabelled(ui.Menu(), "Stretch")));
    EXPECT_EQ(Stored(kPicPosName), 0u);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Control(kCtlPicPos))), 0);
    EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(fit)));

    // Icon smoothing from the menu: its check follows the setting; the mute box stays.
    GtkWidget* smoothing = MenuItemLabelled(ui.Menu(), "Icon smoothing");
    gtk_menu_item_activate(GTK_MENU_ITEM(smoothing));
    EXPECT_EQ(Stored(kIconSmoothingName), 1u);
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(smoothing)));
    EXPECT_FALSE(Ticked(kCtlMute));
    EXPECT_EQ(Stored(kMuteName), 0u);
}

TEST_F(GtkDialogTest, HidingKeepsTheDialogForTheMenuToShowAgain) {
    GtkWidget* window = ui.DialogWindow();
    // Hiding leaves the window in place, and the menu's Settings... item shows it again.
    gtk_button_clicked(GTK_BUTTON(Control(kCtlHide)));
    EXPECT_FALSE(ui.DialogShown());
    gtk_menu_item_activate(GTK_MENU_ITEM(MenuItemLabelled(ui.Menu(), "Settings...")));
    EXPECT_TRUE(ui.DialogShown());
    // The window's close button hides it as well; the window stays the same one.
    gtk_window_close(GTK_WINDOW(window));
    // The close request is handled through the main loop, hence Settle before the check.
    Settle();
    EXPECT_FALSE(ui.DialogShown());
    // The pointer is the same, so closing hid the window rather than destroying it.
    EXPECT_EQ(ui.DialogWindow(), window);
    gtk_menu_item_activate(GTK_MENU_ITEM(MenuItemLabelled(ui.Menu(), "Exit")));
    EXPECT_EQ(player.exits, 1);
    // Without an icon layer the icon item is there but cannot be chosen.
    EXPECT_FALSE(gtk_widget_get_sensitive(MenuItemLabelled(ui.Menu(), "Show desktop icons")));
}

// Screenshots for docs/: the dialog, and the menu open with its picture submenu.
TEST_F(GtkDialogTest, Screenshots) {
    const char* folder = std::getenv("LUMETRA_SCREENSHOTS");
    if (!folder) GTEST_SKIP() << "set LUMETRA_SCREENSHOTS=DIR to write them";
    const auto grab = [](GtkWidget* widget, const std::string& path) {
        // Twenty rounds of event handling with 20 ms sleeps, about 0.4 s in all, give the window
        // time to be mapped and drawn before it is read back.
        for (int i = 0; i < 20; ++i) {
            Settle();
            g_usleep(20000);
        }
        GdkWindow* w = gtk_widget_get_window(widget);
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w),
                                                     gdk_window_get_height(w));
        ASSERT_NE(shot, nullptr);
        EXPECT_TRUE(gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr));
        g_object_unref(shot);
    };
    grab(ui.DialogWindow(), std::string(folder) + "/settings-dialog.png");
    // The dialog is hidden so that it is not in the menu's shot.
    ui.ShowDialog(false);

    GtkWidget* menu = ui.Menu();
    // A 1×1 rectangle at 20,20 on the root window anchors the menu's top-left corner there.
    GdkRectangle at{20, 20, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(menu), gdk_get_default_root_window(), &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
    GtkWidget* position = MenuItemLabelled(menu, "Picture position");
    // Selecting the item opens its submenu, so the picture choices are in the shot.
    gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), position);
    for (int i = 0; i < 20; ++i) {
        Settle();
        g_usleep(20000);
    }
    GdkWindow* root = gdk_get_default_root_window();
    // A region 330 by 150 pixels from 10,10, read from the root window, so the menu and its open
    // submenu come out in one picture.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 10, 10, 330, 150);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(gdk_pixbuf_save(shot, (std::string(folder) + "/tray-menu.png").c_str(), "png",
                                nullptr, nullptr));
    g_object_unref(shot);
    // Closes the menu so it does not stay up after the test.
    gtk_menu_popdown(GTK_MENU(menu));
}

}  // namespace
}  // namespace lumetra
