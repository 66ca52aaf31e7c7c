#pragma once
// The desktop icons the player shows over its scene: the desktop folder's items laid out on
// the grid (desktop/IconLayout), painted by the toolkit into the icon layer's picture when
// something drawn changed, and worked with through the desktop window's pointer and keys:
// click, Ctrl and Shift, the rubber band, double-click and Enter to open, arrows, dragging on
// the grid (the places written to the icon program's store), the icon and desktop menus.

#include <chrono>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "desktop/IconLayout.h"
#include "desktop/PositionStore.h"
#include "platform/ui/DesktopActions.h"
#include "platform/ui/DesktopFolder.h"
#include "platform/ui/IconPainter.h"
#include "platform/window/HostWindow.h"
#include "player/IconLayer.h"

namespace lumetra {

class DesktopIcons {
public:
    struct Services {
        // Opens a file; the desktop's default application by default (tests record it).
        std::function<bool(const std::string& path, OpenHow how, std::string* error)> open =
            OpenDesktopFile;
        // The empty desktop's menu entries (the tray menu's), shown when the window manager
        // takes no root-window press; none: nothing is shown.
        std::function<std::vector<PopupEntry>()> desktopMenu;
        // Copies a dropped file into the folder (tests replace it).
        std::function<bool(const std::string& uri, const std::string& folder, std::string* name,
                           std::string* error)>
            copy = CopyIntoFolder;
    };

    // The folder at `folderPath` on a screen of `screen`'s size; `store` keeps the places
    // (null: they are not kept). Null painter or folder: no icons (the caller then has none).
    DesktopIcons(std::unique_ptr<DesktopFolder> folder, std::unique_ptr<IconPainter> painter,
                 std::unique_ptr<PositionStore> store, const HostRect& screen, Services services);

    // Looks at the folder (cheap when nothing changed) and paints the icons again when
    // something drawn changed; once per frame, before drawing.
    void Update();
    // Shown or hidden ("Show desktop icons"); hidden icons are neither drawn nor worked with.
    void SetShown(bool shown) { shown_ = shown; }
    bool Shown() const { return shown_; }
    // The screen changed size: the grid follows.
    void SetScreen(const HostRect& screen);
    // Pointer and keys of the desktop window. forwardToRoot: hands a press on empty desktop to
    // the window manager (false when none took it).
    void OnInput(const HostInput& input, const std::function<bool(const HostInput&)>& forwardToRoot);

    // Files dropped by another program at (x, y): copied into the folder, and each placed at
    // the drop's cell (or the nearest free one) once the folder shows it.
    void OnDrop(const std::vector<std::string>& uris, int x, int y);

    IconLayer& Layer() { return layer_; }
    const IconLayout& Layout() const { return layout_; }
    // How many times the icons were painted (the frame-cost check: none while nothing changes).
    uint64_t Paints() const { return paints_; }

    static std::unique_ptr<DesktopIcons> OpenForUser(HostWindow& host, const std::string& settingsFolder,
                                                     Services services);

private:
    void Paint();
    void Open(size_t index);
    void OpenSelected();
    void ItemMenu(const HostInput& at);
    std::string PathOf(const std::string& fileName) const;
    void StorePlaces(const std::vector<std::string>& names);
    void PlaceDropped();

    std::unique_ptr<DesktopFolder> folder_;
    std::unique_ptr<IconPainter> painter_;
    std::unique_ptr<PositionStore> store_;
    Services services_;
    HostRect screen_;
    IconLayout layout_;
    IconLayer layer_;
    bool shown_ = true;
    bool listed_ = false;
    std::optional<uint64_t> paintedGeneration_;
    uint64_t paints_ = 0;

    // The press being followed: on an item (a drag may start) or on empty desktop (the band).
    struct Press {
        int x = 0, y = 0;
        std::optional<size_t> item;
        Modifiers modifiers;
        bool dragging = false;
        bool banding = false;
        bool wasSelected = false;
    };
    std::optional<Press> press_;
    IconPaintRect band_;
    // The last left press, for double-clicks.
    std::optional<size_t> lastClickItem_;
    unsigned long lastClickMs_ = 0;
    int dragDx_ = 0, dragDy_ = 0;
    // Dropped files not yet seen in the folder, and the cell each was dropped on.
    std::map<std::string, Cell> pendingDrops_;
};

// Presses on one item this close in time (ms) make a double-click.
inline constexpr unsigned long kDoubleClickMs = 400;
// A press moves this far (pixels) before it becomes a drag or a band.
inline constexpr int kDragThreshold = 4;

}  // namespace lumetra
