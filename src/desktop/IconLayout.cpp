/*
 * Keeps the desktop's items in listing order, each with a cell, a selection flag and possibly the
 * focus or anchor, plus a map of remembered places by file name. Sync replaces the items and
 * carries each kept name's cell and selection across. PlaceUnplaced then gives cells to unplaced
 * items, first from remembered places and then in fill order. The click, band, keyboard and move
 * methods change the selection or the cells, and call Changed only when something differs. items_,
 * cells_ and selected_ are kept the same length, and index arguments refer to the current items_.
 */
#include "desktop/IconLayout.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace lumetra {

IconLayout::IconLayout(const DesktopGrid& grid) : grid_(grid) {}

// Items whose cells lie outside a smaller grid lose them and are placed again, from remembered
// places or from the next free cells.
void IconLayout::SetGrid(const DesktopGrid& grid) {
    grid_ = grid;
    for (auto& cell : cells_)
        if (cell && !grid_.Contains(*cell)) cell.reset();
    PlaceUnplaced();
    Changed();
}

void IconLayout::SetStoredPlaces(std::map<std::string, Cell> places) {
    // An item on the desktop now keeps the cell it has: the store only speaks for the others.
    std::set<std::string> placedNow;
    // A name on the grid now keeps its cell; stored entries fill in only the other names. They
    // take effect at the next PlaceUnplaced, which this does not call.
    for (size_t i = 0; i < items_.size(); ++i)
        if (cells_[i]) placedNow.insert(items_[i].fileName);
    for (auto& [name, cell] : places)
        if (!placedNow.contains(name)) places_[name] = cell;
}

std::optional<size_t> IconLayout::IndexOf(const std::string& fileName) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].fileName == fileName) return i;
    return std::nullopt;
}

bool IconLayout::Sync(std::vector<DesktopItem> items) {
    // A folder lists each name once; a caller's list might not.
    {
        std::set<std::string> seen;
        // Keeps the first item of each repeated name and drops the later ones.
        std::erase_if(items, [&](const DesktopItem& item) { return !seen.insert(item.fileName).second; });
    }
    std::unordered_map<std::string, size_t> oldIndex;
    for (size_t i = 0; i < items_.size(); ++i) oldIndex.emplace(items_[i].fileName, i);

    std::vector<std::optional<Cell>> cells(items.size());
    std::vector<bool> selected(items.size(), false);
    std::optional<size_t> focus, anchor;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto old = oldIndex.find(items[i].fileName);
        // A new name starts with no cell and unselected. A kept name keeps its cell, selection,
        // focus and anchor, even if its position in the list changed.
        if (old == oldIndex.end()) continue;
        cells[i] = cells_[old->second];
        selected[i] = selected_[old->second];
        if (focus_ == old->second) focus = i;
        if (anchor_ == old->second) anchor = i;
    }
    // Measured before placing. The comparison of cells_ with before afterwards also reports cells
    // that PlaceUnplaced handed out, and the first Sync always counts as a change.
    const bool changed = !synced_ || items != items_ || cells != cells_ || selected != selected_ ||
                         focus != focus_;
    const std::vector<std::optional<Cell>> before = cells;
    items_ = std::move(items);
    cells_ = std::move(cells);
    selected_ = std::move(selected);
    focus_ = focus;
    anchor_ = anchor;
    synced_ = true;
    PlaceUnplaced();
    // The band base takes the carried-over selection, so it matches the new indices.
    SetBandBase();
    if (changed || cells_ != before) {
        Changed();
        return true;
    }
    return false;
}

void IconLayout::PlaceUnplaced() {
    std::set<Cell> occupied;
    for (const auto& cell : cells_)
        if (cell) occupied.insert(*cell);
    // Stored places first, in listing order: the first item to claim a cell keeps it.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (cells_[i]) continue;
        const auto stored = places_.find(items_[i].fileName);
        if (stored == places_.end() || !grid_.Contains(stored->second)) continue;
        // insert fails when the cell is taken, so of two items remembering one cell the earlier in
        // the list gets it, and the other goes on to fill order.
        if (occupied.insert(stored->second).second) cells_[i] = stored->second;
    }
    // Then the next free cells in fill order; occupancy only grows, so one walk serves all.
    std::optional<Cell> cursor = Cell{0, 0};
    // The cursor only moves forward because occupied only grows. When it runs out the grid is
    // full, and the remaining items stay without a cell.
    for (size_t i = 0; i < items_.size() && cursor; ++i) {
        if (cells_[i]) continue;
        while (cursor && occupied.contains(*cursor)) cursor = grid_.NextInOrder(*cursor);
        if (!cursor) break;
        cells_[i] = *cursor;
        occupied.insert(*cursor);
    }
    // Every placed item's cell is written back, so places_ remembers the current layout for later
    // Syncs and grid changes.
    for (size_t i = 0; i < items_.size(); ++i)
        if (cells_[i]) places_[items_[i].fileName] = *cells_[i];
}

std::optional<size_t> IconLayout::HitTest(int x, int y) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!cells_[i]) continue;
        // Only the icon square and the label area hit; the padding around them in the cell does
        // not.
        if (grid_.IconRect(*cells_[i]).Contains(x, y) || grid_.LabelRect(*cells_[i]).Contains(x, y))
            return i;
    }
    return std::nullopt;
}

std::vector<size_t> IconLayout::FillOrder() const {
    std::vector<size_t> order;
    // Only placed items, sorted by fill order; range selection and keyboard moves follow this
    // sequence.
    for (size_t i = 0; i < items_.size(); ++i)
        if (cells_[i]) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return grid_.OrderOf(*cells_[a]) < grid_.OrderOf(*cells_[b]);
    });
    return order;
}

void IconLayout::SetBandBase() { bandBase_ = selected_; }

void IconLayout::SelectRange(size_t from, size_t to, bool add) {
    const std::vector<size_t> order = FillOrder();
    const auto a = std::find(order.begin(), order.end(), from);
    const auto b = std::find(order.begin(), order.end(), to);
    if (!add) std::fill(selected_.begin(), selected_.end(), false);
    // When either end has no cell, only to is selected.
    if (a == order.end() || b == order.end()) {
        selected_[to] = true;
        return;
    }
    // Selects every placed item from one end to the other in fill order, inclusive, whichever
    // comes first; e.g. with 8 rows, (0,6) to (1,1) covers orders 6 to 9.
    for (auto it = std::min(a, b); it <= std::max(a, b); ++it) selected_[*it] = true;
}

void IconLayout::Click(std::optional<size_t> index, Modifiers modifiers) {
    const auto selectedBefore = selected_;
    const auto focusBefore = focus_;
    // An out-of-range index counts as a click on empty space.
    if (index && *index >= items_.size()) index.reset();
    if (!index) {
        // A plain click on empty space clears the selection; with Ctrl or Shift it is left alone.
        if (!modifiers.ctrl && !modifiers.shift) std::fill(selected_.begin(), selected_.end(), false);
    } else if (modifiers.shift) {
        // Shift selects from the anchor, or from the clicked item when there is none, to the
        // click; with Ctrl as well the range is added. The anchor stays, so further Shift clicks
        // extend from the same item.
        SelectRange(anchor_.value_or(*index), *index, modifiers.ctrl);
        focus_ = index;
    } else if (modifiers.ctrl) {
        // Ctrl toggles just this item and makes it the new anchor.
        selected_[*index] = !selected_[*index];
        focus_ = anchor_ = index;
    } else {
        std::fill(selected_.begin(), selected_.end(), false);
        selected_[*index] = true;
        focus_ = anchor_ = index;
    }
    // After any click the band base becomes the resulting selection.
    SetBandBase();
    if (selected_ != selectedBefore || focus_ != focusBefore) Changed();
}

void IconLayout::SelectInRect(const DesktopRect& rect, Modifiers modifiers) {
    // Starts from the selection before the drag, not the current one, so shrinking the rectangle
    // deselects items it no longer touches. A base of another length starts from nothing.
    std::vector<bool> next = bandBase_;
    if (next.size() != items_.size()) next.assign(items_.size(), false);
    for (size_t i = 0; i < items_.size(); ++i) {
        bool touched = false;
        if (cells_[i])
            touched = grid_.IconRect(*cells_[i]).Intersects(rect) ||
                      grid_.LabelRect(*cells_[i]).Intersects(rect);
        // Ctrl toggles touched items against the base, Shift adds them, and otherwise only touched
        // items end up selected.
        if (modifiers.ctrl)
            next[i] = next[i] != touched;
        else if (modifiers.shift)
            next[i] = next[i] || touched;
        else
            next[i] = touched;
    }
    if (next != selected_) {
        selected_ = std::move(next);
        Changed();
    }
}

void IconLayout::SelectAll() {
    std::vector<bool> next(items_.size(), false);
    // Only items with a cell are selected.
    for (size_t i = 0; i < items_.size(); ++i) next[i] = cells_[i].has_value();
    if (next != selected_) {
        selected_ = std::move(next);
        SetBandBase();
        Changed();
    }
}

void IconLayout::MoveSelection(Direction direction, Modifiers modifiers) {
    const std::vector<size_t> order = FillOrder();
    if (order.empty()) return;
    std::optional<size_t> target;
    // Without a focused placed item, the first item in fill order becomes the target.
    if (!focus_ || !cells_[*focus_]) {
        target = order.front();
    } else {
        const Cell from = *cells_[*focus_];
        long best = 0;
        for (size_t i : order) {
            const Cell c = *cells_[i];
            int along = 0, across = 0;
            switch (direction) {
                case Direction::Left: along = from.column - c.column; across = c.row - from.row; break;
                case Direction::Right: along = c.column - from.column; across = c.row - from.row; break;
                case Direction::Up: along = from.row - c.row; across = c.column - from.column; break;
                case Direction::Down: along = c.row - from.row; across = c.column - from.column; break;
            }
            if (along <= 0) continue;
            // Straight ahead counts more than off to the side.
            const long score = long(along) * along + 4L * across * across;
            // Going right from (3,3), (4,5) scores 1 + 4 * 4 = 17 and (6,3) scores 9, so the one
            // straight ahead wins. Items level or behind (along <= 0) are skipped, and on a tie
            // the first in fill order stays.
            if (!target || score < best) {
                best = score;
                target = i;
            }
        }
        if (!target) return;  // nothing further that way
    }
    const auto selectedBefore = selected_;
    const auto focusBefore = focus_;
    // Shift replaces the selection with the range from the anchor; Ctrl moves only the focus; a
    // plain move selects just the target and anchors there.
    if (modifiers.shift) {
        SelectRange(anchor_.value_or(*target), *target, false);
        // With no anchor yet, the target becomes it, so the next Shift move extends from here.
        if (!anchor_) anchor_ = target;
    } else if (!modifiers.ctrl) {
        std::fill(selected_.begin(), selected_.end(), false);
        selected_[*target] = true;
        anchor_ = target;
    }
    focus_ = target;
    SetBandBase();
    if (selected_ != selectedBefore || focus_ != focusBefore) Changed();
}

std::vector<std::string> IconLayout::MoveSelected(int dx, int dy) {
    std::set<Cell> occupied;
    std::vector<size_t> moving;
    // Moving items are placed in fill order, against the unmoved items' cells and those already
    // taken by earlier moved items; a moving item's old cell counts as free.
    for (size_t i : FillOrder()) {
        if (selected_[i])
            moving.push_back(i);
        else
            occupied.insert(*cells_[i]);
    }
    std::vector<std::string> changed;
    for (size_t i : moving) {
        const DesktopRect at = grid_.CellRect(*cells_[i]);
        // Each cell's origin is shifted by the drag, bounded to ±2^20 so the int cast holds, then
        // snapped to a cell and moved on to the nearest free one.
        const long x = std::clamp(long(at.x) + dx, -(1L << 20), 1L << 20);
        const long y = std::clamp(long(at.y) + dy, -(1L << 20), 1L << 20);
        const std::optional<Cell> to = grid_.NearestFree(grid_.Snap(int(x), int(y)), occupied);
        if (!to) continue;  // cannot happen: the item's own cell is free
        occupied.insert(*to);
        if (*to != *cells_[i]) {
            cells_[i] = *to;
            // The new place is remembered at once, and the names of the items that moved are
            // returned.
            places_[items_[i].fileName] = *to;
            changed.push_back(items_[i].fileName);
        }
    }
    if (!changed.empty()) Changed();
    return changed;
}

bool IconLayout::MoveItem(size_t index, const Cell& cell) {
    if (index >= items_.size()) return false;
    std::set<Cell> occupied;
    // All other placed items count as occupied, so the item's own cell is free. A target whose
    // nearest free cell is the item's own cell changes nothing and returns false.
    for (size_t i = 0; i < items_.size(); ++i)
        if (i != index && cells_[i]) occupied.insert(*cells_[i]);
    const std::optional<Cell> to = grid_.NearestFree(cell, occupied);
    if (!to || cells_[index] == to) return false;
    cells_[index] = *to;
    places_[items_[index].fileName] = *to;
    Changed();
    return true;
}

bool IconLayout::Rename(const std::string& oldName, const std::string& newName) {
    const auto index = IndexOf(oldName);
    // Fails for an unknown old name, an empty or unchanged new name, or a new name another item
    // already has.
    if (!index || newName.empty() || oldName == newName || IndexOf(newName)) return false;
    // Only the name: the label and icon come with the next Sync, which repaints.
    items_[*index].fileName = newName;
    // The remembered place moves to the new name, so the next Sync that lists the item under it
    // keeps its cell.
    places_.erase(oldName);
    if (cells_[*index]) places_[newName] = *cells_[*index];
    return true;
}

std::vector<std::string> IconLayout::SelectedNames() const {
    std::vector<std::string> names;
    for (size_t i : SelectedIndices()) names.push_back(items_[i].fileName);
    return names;
}

std::vector<size_t> IconLayout::SelectedIndices() const {
    std::vector<size_t> out;
    // Indices come in list order, not fill order.
    for (size_t i = 0; i < items_.size(); ++i)
        if (selected_[i]) out.push_back(i);
    return out;
}

}  // namespace lumetra
