// What the tray menu and the settings dialog do, against a fake player, a fake view and a
// settings store and autostart folder of the test's own.

#include "shell/TrayController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/Volume.h"
#include "shell/Autostart.h"
#include "shell/SettingsStore.h"
#include "support/TempDir.h"

namespace lumetra {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

// Records every call in order, so tests compare whole sequences of what the controller asked for.
// The icon flags are plain fields that a test sets directly, and ToggleIcons only flips
// iconsShown.
struct FakePlayer final : PlayerControl {
    void SetPicturePosition(int mode) override { positions.push_back(mode); }
    void ApplySound(uint32_t volume, bool mute) override { sounds.push_back({volume, mute}); }
    void SetIconSmoothing(bool smooth) override { smoothing.push_back(smooth); }
    bool IconsAvailable() override { return iconsAvailable; }
    bool IconsShown() override { return iconsShown; }
    void ToggleIcons() override { iconsShown = !iconsShown; }
    void Exit() override { ++exits; }

    struct Sound {
        uint32_t volume;
        bool mute;
        // The defaulted equality lets a whole vector of sounds be checked with a single EXPECT_EQ.
        friend bool operator==(const Sound&, const Sound&) = default;
    };
    std::vector<int> positions;
    std::vector<Sound> sounds;
    std::vector<bool> smoothing;
    bool iconsAvailable = false;
    bool iconsShown = false;
    int exits = 0;
};

// Keeps what the controls would show, as a real view does on Refresh.
struct FakeView final : UiView {
    // Holds a reference to the controller it was built over. The fixture declares view after
    // controller, so the view is destroyed first.
    explicit FakeView(UiCommands& commands) : commands(commands) {}
    void ShowDialog(bool shown) override { dialogShown = shown; }
    bool DialogShown() const override { return dialogShown; }
    // Pulls Dialog and Menu back from the commands on every Refresh. After a controller call,
    // view->dialog and view->menu show what was refreshed, not merely what the controller would
    // report if asked now.
    void Refresh() override {
        ++refreshes;
        dialog = commands.Dialog();
        menu = commands.Menu();
    }
    UiCommands& commands;
    bool dialogShown = false;
    int refreshes = 0;
    DialogState dialog;
    std::vector<MenuItem> menu;
};

class TrayControllerTest : public ::testing::Test {
protected:
    // Builds over an empty store. No file is written, so every setting reads as the store's own
    // default: Mute, for one, reads as muted.
    TrayControllerTest() { Make(""); }

    // A controller over a settings file holding `settingsText`.
    void Make(const std::string& settingsText, uint32_t showDialog = 1) {
        // Writes the file only for non-empty text. A later Make("") therefore reopens whatever the
        // earlier controller stored, which is how the next start is simulated.
        if (!settingsText.empty()) WriteText(SettingsFile(), settingsText);
        settings = std::make_unique<SettingsStore>(dir.Path());
        // An ASSERT inside a void helper returns from Make only. The test body goes on with the
        // controller of any earlier Make.
        ASSERT_TRUE(settings->OpenKey());
        controller = std::make_unique<TrayController>(
            *settings, autostart, player,
            [this](const std::string& address) {
                // Stands in for opening a web address. It keeps each address in order and always
                // reports success.
                opened.push_back(address);
                return true;
            },
            showDialog);
        // The view needs the controller as its UiCommands, so it is built after the controller and
        // then handed back through SetView.
        view = std::make_unique<FakeView>(*controller);
        controller->SetView(view.get());
    }
    std::string SettingsFile() const { return dir / "settings"; }
    // The value as stored on disk (a fresh store: no cache).
    uint32_t Stored(std::string_view name, uint32_t otherwise = 999) {
        // A fresh store over the same folder has no cache, so the value proves the controller
        // wrote to disk. The default of 999 makes a missing value stand out.
        return SettingsStore(dir.Path()).ReadSetting(name, otherwise);
    }
    // The menu item at a path of positions.
    static const MenuItem& At(const std::vector<MenuItem>& menu, size_t first, int second = -1) {
        const MenuItem& item = menu.at(first);
        // A negative second index means the top-level item itself. at() throws on a bad position,
        // which gtest reports as a failure.
        return second < 0 ? item : item.children.at(static_cast<size_t>(second));
    }

    TempDir dir;
    TempDir autostartDir;
    // Entries are written only inside autostartDir, which is removed with the fixture.
    Autostart autostart{autostartDir.Path(), "/opt/lumetra/bin/lumetra"};
    FakePlayer player;
    std::vector<std::string> opened;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<TrayController> controller;
    std::unique_ptr<FakeView> view;
};

TEST_F(TrayControllerTest, TheMenuHasItsItemsInOrderWithChecksFromTheSettings) {
    // PicPos=1 must check Fit, the second radio. Icon smoothing=1 must check the smoothing item.
    // Every other check comes out false.
    Make("\"PicPos\"=1\n\"Icon smoothing\"=1\n");
    const auto menu = controller->Menu();
    using Kind = MenuItem::Kind;
    struct Row {
        size_t position;
        int child;
        Kind kind;
        const char* label;
        int command;
        bool checked;
        bool sensitive;
    };
    // A child of -1 names the top-level item. Submenus and the separator carry command 0, and the
    // separator has an empty label.
    const Row rows[] = {
        {0, -1, Kind::Command, "Settings...", kCmdSettings, false, true},
        {1, -1, Kind::Submenu, "Icons", 0, false, true},
        // No icon layer yet: shown, insensitive, unchecked.
        {1, 0, Kind::Check, "Show desktop icons", kCmdShowIcons, false, false},
        {1, 1, Kind::Check, "Icon smoothing", kCmdIconSmoothing, true, true},
        {2, -1, Kind::Submenu, "Picture position", 0, false, true},
        {2, 0, Kind::Radio, "Stretch", kCmdStretch, false, true},
        {2, 1, Kind::Radio, "Fit", kCmdFit, true, true},
        {2, 2, Kind::Radio, "Fill", kCmdFill, false, true},
        {3, -1, Kind::Command, "Exit", kCmdExit, false, true},
        {4, -1, Kind::Separator, "", 0, false, true},
        {5, -1, Kind::Command, "Get more wallpapers", kCmdMoreWallpapers, false, true},
    };
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_EQ(menu[1].children.size(), 2u);
    EXPECT_EQ(menu[2].children.size(), 3u);
    for (const Row& row : rows) {
        const MenuItem& item = At(menu, row.position, row.child);
        // Labels any failure with the row it came from, since the loop checks eleven rows with the
        // same five expectations.
        SCOPED_TRACE(row.label);
        EXPECT_EQ(item.kind, row.kind);
        EXPECT_EQ(item.label, row.label);
        EXPECT_EQ(item.command, row.command);
        EXPECT_EQ(item.checked, row.checked);
        EXPECT_EQ(item.sensitive, row.sensitive);
    }
}

TEST_F(TrayControllerTest, ChoosingFillStoresItRefitsTheSlidesAndMovesTheDialogList) {
    Make("\"PicPos\"=1\n");
    EXPECT_EQ(controller->Dialog().picturePosition, 1);
    // Fill is radio 2. One command stores 2, passes 2 to the player and refreshes the view so that
    // only Fill is checked.
    controller->OnMenuCommand(kCmdFill);
    EXPECT_EQ(Stored(kPicPosName), 2u);
    EXPECT_EQ(player.positions, std::vector<int>{2});
    EXPECT_EQ(view->dialog.picturePosition, 2);
    EXPECT_TRUE(At(view->menu, 2, 2).checked);
    EXPECT_FALSE(At(view->menu, 2, 1).checked);

    // The dialog's list does the same, and the menu follows it.
    controller->OnDialogControl(kCtlPicPos, 0);
    EXPECT_EQ(Stored(kPicPosName), 0u);
    EXPECT_EQ(player.positions, (std::vector<int>{2, 0}));
    EXPECT_TRUE(At(view->menu, 2, 0).checked);
    // An entry the list does not have changes nothing.
    controller->OnDialogControl(kCtlPicPos, 7);
    EXPECT_EQ(Stored(kPicPosName), 0u);
    EXPECT_EQ(player.positions.size(), 2u);
}

TEST_F(TrayControllerTest, IconSmoothingChangesOnlyTheIconFilterAndItsSetting) {
    Make("\"Mute\"=0\n\"Sound Volume\"=70\n");
    const std::string before = ReadText(SettingsFile());
    controller->OnMenuCommand(kCmdIconSmoothing);
    EXPECT_EQ(Stored(kIconSmoothingName), 1u);
    EXPECT_EQ(player.smoothing, std::vector<bool>{true});
    // Smoothing must not reapply sound.
    EXPECT_TRUE(player.sounds.empty());
    EXPECT_EQ(Stored(kMuteName), 0u);
    // The file must equal the old text plus one appended line. This shows the other settings are
    // left exactly as written.
    EXPECT_EQ(ReadText(SettingsFile()), before + "\"Icon smoothing\"=1\n");
    EXPECT_TRUE(At(view->menu, 1, 1).checked);
    controller->OnMenuCommand(kCmdIconSmoothing);
    EXPECT_EQ(Stored(kIconSmoothingName), 0u);
    EXPECT_EQ(player.smoothing, (std::vector<bool>{true, false}));
}

TEST_F(TrayControllerTest, TheDontShowBoxStoresShowDialogAndTheNextStartKeepsTheDialogHidden) {
    EXPECT_FALSE(controller->Dialog().dontShowAtStartup);
    // Ticking the box stores ShowDialog as 0, the inverse of the box.
    controller->OnDialogControl(kCtlDontShow, 1);
    EXPECT_EQ(Stored(kShowDialogName), 0u);
    EXPECT_TRUE(controller->Dialog().dontShowAtStartup);

    // The next start reads 0: the dialog stays hidden until the menu opens it.
    Make("", SettingsStore(dir.Path()).ReadShowDialog());
    EXPECT_TRUE(controller->Dialog().dontShowAtStartup);
    EXPECT_FALSE(view->DialogShown());
    controller->OnMenuCommand(kCmdSettings);
    EXPECT_TRUE(view->DialogShown());
    controller->OnDialogControl(kCtlHide, 0);
    EXPECT_FALSE(view->DialogShown());

    controller->OnDialogControl(kCtlDontShow, 0);
    EXPECT_EQ(Stored(kShowDialogName), 1u);
}

TEST_F(TrayControllerTest, TheVolumeSliderStoresTheVolumeAndAppliesItWithTheMute) {
    Make("\"Mute\"=0\n");
    controller->OnDialogControl(kCtlVolume, 40);
    EXPECT_EQ(Stored(kSoundVolumeName), 40u);
    ASSERT_EQ(player.sounds, (std::vector<FakePlayer::Sound>{{40, false}}));
    // The sound functions map 40 at full voice to -3000 millibels for master and -2400 for music.
    EXPECT_EQ(audio::MasterVolumeMillibels(40, false), -3000);
    EXPECT_EQ(audio::MusicVolumeMillibels(40, false), -2400);

    // Muted, the volume is still stored and applied with the mute.
    controller->OnDialogControl(kCtlMute, 1);
    EXPECT_EQ(Stored(kMuteName), 1u);
    // 250 is stored as 100 and applied as {100, true}, while mute stays on.
    controller->OnDialogControl(kCtlVolume, 250);  // beyond the slider: held at 100
    EXPECT_EQ(Stored(kSoundVolumeName), 100u);
    EXPECT_EQ(player.sounds, (std::vector<FakePlayer::Sound>{{40, false}, {40, true}, {100, true}}));
}

TEST_F(TrayControllerTest, MuteFromTheDialogAndTheMuteCommandKeepEachOtherInStep) {
    // "Mute" absent: muted.
    EXPECT_TRUE(controller->Dialog().mute);
    // The first unmute applies the default volume of 100, so the player receives {100, false}. The
    // Mute command then gives {100, true}, and the dialog box follows.
    controller->OnDialogControl(kCtlMute, 0);
    EXPECT_EQ(Stored(kMuteName), 0u);
    EXPECT_FALSE(view->dialog.mute);
    controller->OnMenuCommand(kCmdMute);
    EXPECT_EQ(Stored(kMuteName), 1u);
    EXPECT_TRUE(view->dialog.mute);
    EXPECT_EQ(player.sounds, (std::vector<FakePlayer::Sound>{{100, false}, {100, true}}));
}

TEST_F(TrayControllerTest, PriorityStoresTheSleepTime) {
    for (int index : {0, 2, 1}) {
        // The priority index is stored unchanged as the Sleep time setting.
        controller->OnDialogControl(kCtlPriority, index);
        EXPECT_EQ(Stored(kSleepTimeName), static_cast<uint32_t>(index));
        EXPECT_EQ(controller->Dialog().priority, index);
    }
    // Both out-of-range indexes are ignored, so the last valid index, 1, stays stored.
    controller->OnDialogControl(kCtlPriority, -1);
    controller->OnDialogControl(kCtlPriority, 3);
    EXPECT_EQ(Stored(kSleepTimeName), 1u);
}

TEST_F(TrayControllerTest, TheAutorunBoxWritesAndRemovesTheEntryAndShowsWhatItSays) {
    controller->OnDialogControl(kCtlAutorun, 1);
    EXPECT_TRUE(autostart.IsAutorunEnabled());
    EXPECT_TRUE(view->dialog.autorun);
    controller->OnDialogControl(kCtlAutorun, 0);
    EXPECT_FALSE(autostart.IsAutorunEnabled());
    EXPECT_FALSE(view->dialog.autorun);

    // An entry that cannot be written leaves the box unticked.
    Autostart nowhere("/proc/lumetra-no-such-place", "/opt/lumetra/bin/lumetra");
    // This second controller shares the fixture's store and player but writes entries under a
    // folder where creation fails. The box reflects the entry that actually exists, not the tick.
    TrayController blocked(*settings, nowhere, player, [](const std::string&) { return true; }, 1);
    FakeView blockedView(blocked);
    blocked.SetView(&blockedView);
    blocked.OnDialogControl(kCtlAutorun, 1);
    EXPECT_FALSE(blockedView.dialog.autorun);
}

TEST_F(TrayControllerTest, WebLinksExitAndUnknownCommands) {
    controller->OnMenuCommand(kCmdMoreWallpapers);
    // The menu command and the dialog control open the same gallery address. The FAQ control opens
    // a second one.
    controller->OnDialogControl(kCtlMoreWallpapers, 0);
    controller->OnDialogControl(kCtlFaq, 0);
    ASSERT_EQ(opened.size(), 3u);
    const std::string host = WebHost();
    EXPECT_EQ(opened[0], host + "/gallery.php?page=wallpaper&utm_source=wallpaper&utm_medium=gallery"
                                "&utm_campaign=customer_content&utm_nooverride=1");
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(opened[2], host + "/faq.php?product=lx_studio&utm_source=wallpaper&utm_medium=help"
                                "&utm_campaign=customer_content&utm_nooverride=1");

    const std::string before = ReadText(SettingsFile());
    // Unrecognised ids must do nothing: no exit, no address opened, and no change to the settings
    // file.
    for (int unknown : {0, 40002, 40011, 40017, 1004}) controller->OnMenuCommand(unknown);
    for (int unknown : {0, 1, 1003, 40008}) controller->OnDialogControl(unknown, 1);
    EXPECT_EQ(player.exits, 0);
    EXPECT_EQ(opened.size(), 3u);  // 1004 opens the link as a dialog control, not as a command
    EXPECT_EQ(ReadText(SettingsFile()), before);

    controller->OnMenuCommand(kCmdExit);
    EXPECT_EQ(player.exits, 1);
}

TEST_F(TrayControllerTest, IconControlsActOnlyWhenThePlayerDrawsTheIcons) {
    // While the player reports no icons, both controls are ignored and the dialog shows icons as
    // unavailable.
    controller->OnMenuCommand(kCmdShowIcons);
    controller->OnDialogControl(kCtlShowIcons, 1);
    EXPECT_FALSE(player.iconsShown);
    EXPECT_FALSE(controller->Dialog().iconsAvailable);

    player.iconsAvailable = true;
    player.iconsShown = true;
    // The fake's flags are read afresh on each Menu call, so setting them makes the item sensitive
    // at once.
    EXPECT_TRUE(At(controller->Menu(), 1, 0).sensitive);
    controller->OnMenuCommand(kCmdShowIcons);
    EXPECT_FALSE(player.iconsShown);
    EXPECT_FALSE(view->dialog.iconsShown);  // the dialog's box follows the menu
    controller->OnDialogControl(kCtlShowIcons, 1);
    EXPECT_TRUE(player.iconsShown);
    EXPECT_TRUE(At(view->menu, 1, 0).checked);
}

TEST_F(TrayControllerTest, TheDialogStartsFromTheSettingsHeldInRange) {
    // Out-of-range values are clamped into range: Sleep time 7 becomes 2, PicPos 5 becomes 2, and
    // Volume 300 becomes 100. A showDialog of 0 reads as the don't-show box ticked.
    Make("\"Sleep time\"=7\n\"PicPos\"=5\n\"Sound Volume\"=300\n\"Mute\"=0\n", 0);
    const DialogState state = controller->Dialog();
    EXPECT_TRUE(state.dontShowAtStartup);
    EXPECT_EQ(state.priority, 2);
    EXPECT_EQ(state.picturePosition, 2);
    EXPECT_EQ(state.volume, 100);
    EXPECT_FALSE(state.mute);
    EXPECT_FALSE(state.autorun);
}

}  // namespace
}  // namespace lumetra
