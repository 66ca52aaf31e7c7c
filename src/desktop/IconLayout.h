#pragma once
// The desktop icons as the user works with them: the items of the desktop folder, the grid
// cell of each, the selection and the keyboard focus. It draws nothing and needs no display;
// the view paints from it and feeds it the pointer and the keyboard.
//
// Places are kept by file name. An item takes, in this order: the place it had, the place the
// position store gives its file name, the next free cell (down the column, then the next
// column). Two items never share a cell; items beyond the grid's capacity have no cell and
// are not drawn. `Generation()` changes exactly when something drawn changes (items, labels,
// icons, cells, selection, focus, the grid), so the view repaints only then.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/DesktopGrid.h"
#include "desktop/DesktopItem.h"

namespace lumetra {

struct Modifiers {
    bool ctrl = false;
    bool shift = false;
};

enum class Direction { Left, Right, Up, Down };

class IconLayout {
public:
    explicit IconLayout(const DesktopGrid& grid = DesktopGrid());

    const DesktopGrid& Grid() const { return grid_; }
    // A new grid (screen size, icon size, font): items keep their cells where those still
    // exist, the others are placed again.
    void SetGrid(const DesktopGrid& grid);

    // The places a position store holds, by file name. Consulted when an item is placed that
    // has no place yet; kept for items not in the folder now (a file that comes back returns
    // to its place).
    void SetStoredPlaces(std::map<std::string, Cell> places);
    // Every known place: the items' cells and the stored places of absent items; what is
    // written back to the store.
    const std::map<std::string, Cell>& Places() const { return places_; }

    // The folder's items now. The first call places every item; later calls place the items
    // that are new and drop the gone ones (their selection too). The stored places are taken
    // again on the first call and whenever the item count changes (the caller reads the store
    // then: `NeedsStoreRead`). An empty list shows nothing. True when something drawn changed.
    bool Sync(std::vector<DesktopItem> items);
    // Whether the next Sync with `count` items should be preceded by a store read: before the
    // first Sync and when the count differs from the last one.
    bool NeedsStoreRead(size_t count) const { return !synced_ || count != items_.size(); }

    size_t Count() const { return items_.size(); }
    const DesktopItem& Item(size_t index) const { return items_.at(index); }
    const std::vector<DesktopItem>& Items() const { return items_; }
    std::optional<Cell> CellOf(size_t index) const { return cells_.at(index); }
    std::optional<size_t> IndexOf(const std::string& fileName) const;
    bool IsSelected(size_t index) const { return selected_.at(index); }
    std::optional<size_t> Focus() const { return focus_; }

    // The item whose icon or label is under a screen point.
    std::optional<size_t> HitTest(int x, int y) const;

    // A click on an item (none: on empty space). Plain: that item alone (empty space: nothing
    // selected). Ctrl: toggles it. Shift: the items from the anchor (the last plainly or
    // Ctrl-clicked item) to it in fill order, replacing the selection (Ctrl+Shift: added).
    void Click(std::optional<size_t> index, Modifiers modifiers);
    // Rubber-band selection against the selection as it was when the band started (the last
    // change made otherwise): plain, the items touched by rect; Shift, added; Ctrl, toggled.
    void SelectInRect(const DesktopRect& rect, Modifiers modifiers);
    // Arrow keys: focus moves to the nearest item that way. Plain: it alone is selected.
    // Shift: the range from the anchor. Ctrl: focus moves, the selection stays. With no focus
    // the first item in fill order takes it.
    void MoveSelection(Direction direction, Modifiers modifiers);
    void SelectAll();

    // Drag to move: every selected item moves by the pixel offset, snapped to the grid; an item
    // whose target cell is taken (by an item not moving, or off the grid) goes to the nearest
    // free cell. Returns the file names whose cells changed (for the position store).
    std::vector<std::string> MoveSelected(int dx, int dy);
    // One item to a cell (a drop, or a rename keeping its place): the nearest free one.
    bool MoveItem(size_t index, const Cell& cell);
    // A file renamed (by the user here, or seen by the folder's watch): the item keeps its
    // cell, selection and focus under the new name at the next Sync. False when no item has
    // the old name or another item has the new one.
    bool Rename(const std::string& oldName, const std::string& newName);

    std::vector<std::string> SelectedNames() const;
    std::vector<size_t> SelectedIndices() const;

    uint64_t Generation() const { return generation_; }

private:
    void Changed() { ++generation_; }
    void PlaceUnplaced();
    std::vector<size_t> FillOrder() const;
    void SelectRange(size_t from, size_t to, bool add);
    void SetBandBase();

    DesktopGrid grid_;
    std::vector<DesktopItem> items_;
    std::vector<std::optional<Cell>> cells_;
    std::vector<bool> selected_;
    std::vector<bool> bandBase_;
    std::map<std::string, Cell> places_;
    std::optional<size_t> focus_;
    std::optional<size_t> anchor_;
    bool synced_ = false;
    uint64_t generation_ = 0;
};

}  // namespace lumetra
