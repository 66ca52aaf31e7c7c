/*
 * Shows the desktop folder's items over the scene and answers the desktop window's pointer and
 * keys. Update runs once per frame. It lists the folder on the first call or after a reported
 * change, applies renames first, reads stored places when IconLayout asks for them, then syncs,
 * stores places and places pending drops. Painting runs only when the layout's generation differs
 * from the one last painted. Input that changes only what is drawn, such as the drag offset or the
 * band, resets paintedGeneration_ to force a repaint. Places are stored only for names just
 * renamed, dropped or dragged.
 */
#include "player/DesktopIcons.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "desktop/DesktopItem.h"
#include "desktop/DesktopPaths.h"
#include "platform/posix/UserPaths.h"

namespace lumetra {

namespace {

GridMetrics Metrics() {
    GridMetrics m;
    m.iconSize = 48;
    m.labelLines = 2;
    m.lineHeight = 16;  // "Sans 10"
    return m;
}

// The grid is in window coordinates from 0,0, and at least 1 by 1 so a zero-sized screen still
// gives a grid. Menus add screen_.x and screen_.y to reach screen coordinates.
DesktopGrid GridFor(const HostRect& screen) {
    return DesktopGrid(DesktopRect{0, 0, std::max(screen.width, 1), std::max(screen.height, 1)}, Metrics());
}

// DefaultApplication, and any value the switch does not name, opens with the default application.
OpenHow HowFor(const DesktopItem& item) {
    switch (HowToOpen(item)) {
        case OpenKind::RunLauncher: return OpenHow::RunLauncher;
        case OpenKind::OpenAsText: return OpenHow::AsText;
        case OpenKind::DefaultApplication: break;
    }
    return OpenHow::DefaultApplication;
}

}  // namespace

DesktopIcons::DesktopIcons(std::unique_ptr<DesktopFolder> folder, std::unique_ptr<IconPainter> painter,
                           std::unique_ptr<PositionStore> store, const HostRect& screen, Services services)
    : folder_(std::move(folder)), painter_(std::move(painter)), store_(std::move(store)),
      services_(std::move(services)), screen_(screen), layout_(GridFor(screen)) {}

// Returns null silently when there is no desktop folder path or no painter, and with one stderr
// line when the folder cannot be read. The store is chosen from the window class's icon program,
// the folders and the screen size.
std::unique_ptr<DesktopIcons> DesktopIcons::OpenForUser(HostWindow& host, const std::string& settingsFolder,
                                                        Services services) {
    const std::string path = DesktopFolderPath();
    if (path.empty()) return nullptr;
    std::string error;
    auto folder = OpenDesktopFolder(path, &error);
    if (!folder) {
        std::cerr << "lumetra: no desktop icons: the desktop folder " << path << " cannot be read ("
                  << error << ")\n";
        return nullptr;
    }
    auto painter = CreateIconPainter();
    if (!painter) return nullptr;
    StoreContext context;
    context.program = IconProgramOfWindowClass(host.IconProgramClass());
    context.configHome = UserConfigHome();
    context.settingsFolder = settingsFolder;
    context.desktopFolder = folder->Path();
    context.width = host.Rect().width;
    context.height = host.Rect().height;
    return std::make_unique<DesktopIcons>(std::move(folder), std::move(painter), ChooseStore(context),
                                          host.Rect(), std::move(services));
}

void DesktopIcons::SetScreen(const HostRect& screen) {
    // An unchanged rect keeps the current painting. Otherwise resetting paintedGeneration_ makes
    // the next Update repaint at the new size.
    if (screen == screen_) return;
    screen_ = screen;
    layout_.SetGrid(GridFor(screen));
    paintedGeneration_.reset();
}

void DesktopIcons::Update() {
    // listed_ forces the first listing; after that, only a reported change lists the folder again.
    if (!listed_ || folder_->TakeChanges()) {
        listed_ = true;
        // A renamed file keeps its place (and selection) under its new name.
        std::vector<std::string> renamed;
        // Renames go into the layout before Sync, so Sync finds those items under their new names.
        for (const auto& [from, to] : folder_->TakeRenames())
            if (layout_.Rename(from, to)) renamed.push_back(to);
        std::string error;
        std::vector<DesktopItem> items = folder_->List(&error);
        // A read error is reported, and the returned list, possibly empty, is still synced.
        if (!error.empty()) std::cerr << "lumetra: the desktop folder cannot be read: " << error << "\n";
        // The places are read from the store at the first look and whenever the number of
        // items changed (a file made or removed elsewhere may come with its place).
        if (store_ && layout_.NeedsStoreRead(items.size()))
            layout_.SetStoredPlaces(store_->Read(layout_.Grid()));
        layout_.Sync(std::move(items));
        StorePlaces(renamed);
        // After Sync, dropped files that the folder now lists can be moved to their drop cells.
        PlaceDropped();
    }
    // Paints at the first call, then only when the layout's generation has moved on or a reset
    // asked for it.
    if (!paintedGeneration_ || *paintedGeneration_ != layout_.Generation()) Paint();
}

void DesktopIcons::OnDrop(const std::vector<std::string>& uris, int x, int y) {
    if (!shown_) return;
    // Snapping the point half a cell up and to the left treats the drop as the centre of the
    // icon's cell rather than its corner.
    Cell cell = layout_.Grid().Snap(x - layout_.Grid().CellWidth() / 2, y - layout_.Grid().CellHeight() / 2);
    for (const std::string& uri : uris) {
        std::string name, error;
        // A file that fails to copy uses up no cell, so the next file takes that cell.
        if (!services_.copy(uri, folder_->Path(), &name, &error)) {
            std::cerr << "lumetra: the dropped " << uri << " was not copied: " << error << "\n";
            continue;
        }
        // Keyed by the copied name: dropping the same name twice keeps the later cell.
        pendingDrops_[name] = cell;
        // Later files take the following cells; past the last cell, they stay on the same one.
        if (auto next = layout_.Grid().NextInOrder(cell)) cell = *next;
    }
    PlaceDropped();
}

void DesktopIcons::PlaceDropped() {
    std::vector<std::string> placed;
    // A listed name leaves the map whether or not MoveItem moved it, and only the moved names are
    // stored. Names not yet listed wait for a later Update.
    for (auto it = pendingDrops_.begin(); it != pendingDrops_.end();) {
        if (auto index = layout_.IndexOf(it->first)) {
            if (layout_.MoveItem(*index, it->second)) placed.push_back(it->first);
            it = pendingDrops_.erase(it);
        } else {
            ++it;
        }
    }
    StorePlaces(placed);
}

void DesktopIcons::Paint() {
    // Recorded first, so Update does not paint again until the generation changes or is reset.
    paintedGeneration_ = layout_.Generation();
    const DesktopGrid& grid = layout_.Grid();
    std::vector<IconPaintItem> items;
    items.reserve(layout_.Count());
    const bool dragging = press_ && press_->dragging;
    for (size_t i = 0; i < layout_.Count(); ++i) {
        const auto cell = layout_.CellOf(i);
        // Items without a cell are not drawn.
        if (!cell) continue;
        const DesktopItem& item = layout_.Item(i);
        const DesktopRect icon = grid.IconRect(*cell), label = grid.LabelRect(*cell);
        IconPaintItem paint;
        paint.icon = {icon.x, icon.y, icon.width, icon.height};
        paint.label = {label.x, label.y, label.width, label.height};
        if (dragging && layout_.IsSelected(i)) {
            // Dragged icons follow the pointer until they are dropped on the grid.
            paint.icon.x += dragDx_;
            paint.icon.y += dragDy_;
            paint.label.x += dragDx_;
            paint.label.y += dragDy_;
        }
        paint.text = item.label;
        paint.iconName = item.iconName;
        paint.iconFallbacks = item.iconFallbacks;
        paint.isDirectory = item.isDirectory;
        paint.selected = layout_.IsSelected(i);
        paint.focused = layout_.Focus() == i;
        items.push_back(std::move(paint));
    }
    IconPaintStyle style;
    style.iconSize = grid.Metrics().iconSize;
    style.labelLines = grid.Metrics().labelLines;
    // The whole picture is painted again at screen size, with the band included.
    layer_.SetPicture(painter_->Paint(screen_.width, screen_.height, items, style, band_));
    ++paints_;
}

std::string DesktopIcons::PathOf(const std::string& fileName) const {
    return folder_->Path() + "/" + fileName;
}

// Out-of-range indices are ignored. The item is queried again by its file name, and one that is
// gone opens nothing.
void DesktopIcons::Open(size_t index) {
    if (index >= layout_.Count()) return;
    // Looked at again now: a launcher's trust is what it is at the moment it would run.
    const std::string name = layout_.Item(index).fileName;
    const auto item = folder_->Query(name);
    if (!item) return;
    std::string error;
    if (!services_.open(PathOf(name), HowFor(*item), &error))
        std::cerr << "lumetra: cannot open " << item->label << ": " << error << "\n";
}

void DesktopIcons::OpenSelected() {
    for (size_t index : layout_.SelectedIndices()) Open(index);
}

// Only names that have a place in the layout are written. A failed write is reported once and not
// retried.
void DesktopIcons::StorePlaces(const std::vector<std::string>& names) {
    if (!store_ || names.empty()) return;
    std::map<std::string, Cell> places;
    for (const std::string& name : names) {
        auto found = layout_.Places().find(name);
        if (found != layout_.Places().end()) places.insert(*found);
    }
    std::string error;
    if (!store_->Write(places, layout_.Grid(), &error))
        std::cerr << "lumetra: the icons' places cannot be stored in " << store_->Path() << ": " << error << "\n";
}

// The entries hold file names, not indices, because the layout can change before an entry is
// chosen. Open looks each name up again and skips those that are gone. Open With and Rename act on
// the first name and are given true only when one item is selected.
void DesktopIcons::ItemMenu(const HostInput& at) {
    const std::vector<size_t> selected = layout_.SelectedIndices();
    if (selected.empty()) return;
    std::vector<std::string> names;
    for (size_t i : selected) names.push_back(layout_.Item(i).fileName);
    const std::string first = names.front();
    const std::string firstLabel = layout_.Item(selected.front()).label;
    std::vector<PopupEntry> entries;
    entries.push_back({"Open", [this, names] {
                           for (const std::string& n : names)
                               if (auto i = layout_.IndexOf(n)) Open(*i);
                       }});
    entries.push_back({"Open With...", [this, first] { ChooseApplicationFor(PathOf(first)); },
                       names.size() == 1});
    entries.push_back({"", {}});
    entries.push_back({"Rename...", [this, first, firstLabel] { AskToRename(PathOf(first), firstLabel); },
                       names.size() == 1});
    entries.push_back({"Move to Trash", [this, names] {
                           for (const std::string& n : names) {
                               std::string error;
                               if (!MoveFileToTrash(PathOf(n), &error))
                                   std::cerr << "lumetra: cannot move to the trash: " << error << "\n";
                           }
                       }});
    // The point is in window coordinates, while the menu takes screen coordinates.
    ShowPopupMenu(screen_.x + at.x, screen_.y + at.y, std::move(entries));
}

void DesktopIcons::OnInput(const HostInput& in, const std::function<bool(const HostInput&)>& forwardToRoot) {
    if (!shown_) return;
    using Kind = HostInput::Kind;
    const Modifiers mods{in.ctrl, in.shift};
    switch (in.kind) {
        case Kind::Press: {
            const std::optional<size_t> hit = layout_.HitTest(in.x, in.y);
            // A right press ends any press being followed, so no drag or band carries on.
            if (in.button == 3) {
                press_.reset();
                if (!hit) {
                    // Empty desktop: the window manager's root menu, as without the player;
                    // else our own menu's entries.
                    layout_.Click(std::nullopt, {});
                    // Our own menu shows only when the window manager did not take the press and a
                    // menu source was given.
                    if (!forwardToRoot(in) && services_.desktopMenu)
                        ShowPopupMenu(screen_.x + in.x, screen_.y + in.y, services_.desktopMenu());
                    return;
                }
                // A right press on an unselected item makes it the only selection; on a selected
                // item the whole selection stays for the menu.
                if (!layout_.IsSelected(*hit)) layout_.Click(hit, {});
                return;  // the menu comes with the release (the press holds the pointer)
            }
            if (in.button != 1) {
                // A middle press on empty desktop goes to the window manager; other buttons are
                // ignored.
                if (!hit && in.button == 2) forwardToRoot(in);
                return;
            }
            // Two left presses on the same item within 400 ms open it; presses at 1000 and 1350 ms
            // give a gap of 350. The times are unsigned, so a press stamped earlier than the last
            // gives a huge gap and no double-click.
            const bool doubleClick = hit && lastClickItem_ == hit && in.timeMs - lastClickMs_ <= kDoubleClickMs;
            lastClickItem_ = hit;
            lastClickMs_ = in.timeMs;
            if (doubleClick) {
                // Cleared so that a third press starts a new double-click instead of opening
                // again.
                lastClickItem_.reset();
                press_.reset();
                OpenSelected();
                return;
            }
            Press press;
            press.x = in.x;
            press.y = in.y;
            press.item = hit;
            press.modifiers = mods;
            press.wasSelected = hit && layout_.IsSelected(*hit);
            // A plain press on a selected item keeps the selection (it may be dragged); the
            // release makes it the only one.
            if (!(press.wasSelected && !mods.ctrl && !mods.shift)) layout_.Click(hit, mods);
            press_ = press;
            return;
        }
        case Kind::Motion: {
            if (!press_) return;
            Press& p = *press_;
            const int dx = in.x - p.x, dy = in.y - p.y;
            if (!p.dragging && !p.banding) {
                // Nothing starts while the move is under 4 pixels on both axes: dx 3 and dy 3 do
                // nothing, while dx 4 starts.
                if (std::abs(dx) < kDragThreshold && std::abs(dy) < kDragThreshold) return;
                if (p.item && layout_.IsSelected(*p.item)) {
                    p.dragging = true;
                } else if (!p.item) {
                    p.banding = true;
                } else {
                    // A press on an item that is no longer selected, for example after a Ctrl
                    // press, neither drags nor bands.
                    return;
                }
            }
            if (p.dragging) {
                // The layout itself is not moved during a drag; only the painted offset follows
                // the pointer.
                dragDx_ = dx;
                dragDy_ = dy;
            } else {
                // The band includes both corners. A press at 10,10 dragged to 4,20 gives x 4, y
                // 10, 7 wide and 11 high.
                const DesktopRect rect{std::min(p.x, in.x), std::min(p.y, in.y), std::abs(dx) + 1, std::abs(dy) + 1};
                layout_.SelectInRect(rect, p.modifiers);
                band_ = {rect.x, rect.y, rect.width, rect.height};
            }
            // Offsets and the band leave the layout's generation unchanged, so the repaint has to
            // be forced.
            paintedGeneration_.reset();
            return;
        }
        case Kind::Release: {
            if (in.button == 3) {
                // The menu opens only when the release is over an item.
                if (layout_.HitTest(in.x, in.y)) ItemMenu(in);
                return;
            }
            // A left release after a double-click finds no press and is ignored.
            if (in.button != 1 || !press_) return;
            const Press p = *press_;
            press_.reset();
            if (p.dragging) {
                dragDx_ = dragDy_ = 0;
                // The selection moves by the whole offset at once, and the names that moved are
                // stored.
                StorePlaces(layout_.MoveSelected(in.x - p.x, in.y - p.y));
            } else if (p.banding) {
                // The band's selection stays; only its rectangle goes.
                band_ = {};
            } else if (p.wasSelected && !p.modifiers.ctrl && !p.modifiers.shift) {
                // A plain press on a selected item that did not become a drag now makes that item
                // the only selection.
                layout_.Click(p.item, {});
            }
            paintedGeneration_.reset();
            return;
        }
        case Kind::Key: {
            using Key = HostInput::Key;
            switch (in.key) {
                case Key::Left: layout_.MoveSelection(Direction::Left, mods); break;
                case Key::Right: layout_.MoveSelection(Direction::Right, mods); break;
                case Key::Up: layout_.MoveSelection(Direction::Up, mods); break;
                case Key::Down: layout_.MoveSelection(Direction::Down, mods); break;
                case Key::Enter: OpenSelected(); break;
                case Key::Escape: layout_.Click(std::nullopt, {}); break;
                case Key::A:
                    if (in.ctrl) layout_.SelectAll();
                    break;
                case Key::Delete:
                    // Each selected file goes to the trash on its own; a failure is reported and
                    // the rest still go.
                    for (const std::string& name : layout_.SelectedNames()) {
                        std::string error;
                        if (!MoveFileToTrash(PathOf(name), &error))
                            std::cerr << "lumetra: cannot move to the trash: " << error << "\n";
                    }
                    break;
                case Key::F2:
                    // F2 renames only the focused item, and only when that item is selected.
                    if (auto focus = layout_.Focus(); focus && layout_.IsSelected(*focus))
                        AskToRename(PathOf(layout_.Item(*focus).fileName), layout_.Item(*focus).label);
                    break;
                case Key::Menu: {
                    HostInput at = in;
                    // The menu key opens the item menu at the focused icon's centre, or at the key
                    // event's point when no item has focus or a cell.
                    if (auto focus = layout_.Focus(); focus && layout_.CellOf(*focus)) {
                        const DesktopRect r = layout_.Grid().IconRect(*layout_.CellOf(*focus));
                        at.x = r.x + r.width / 2;
                        at.y = r.y + r.height / 2;
                    }
                    ItemMenu(at);
                    break;
                }
                case Key::Other: break;
            }
            return;
        }
    }
}

}  // namespace lumetra
