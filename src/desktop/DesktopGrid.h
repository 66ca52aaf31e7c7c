#pragma once
// The grid the desktop icons sit on: cells of one size (from the icon size and the label's
// lines) laid over the screen's work area inside its margins. Icons fill the grid column by
// column, top to bottom then left to right, as desktop icon programs do.

#include <optional>
#include <set>

namespace lumetra {

struct DesktopRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const {
        return px >= x && py >= y && px - x < width && py - y < height;
    }
    bool Intersects(const DesktopRect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    bool operator==(const DesktopRect&) const = default;
};

struct Cell {
    int column = 0, row = 0;
    auto operator<=>(const Cell&) const = default;
};

struct GridMetrics {
    int iconSize = 48;    // pixels, the icon program's size
    int labelLines = 2;   // lines of label under the icon
    int lineHeight = 16;  // pixels of one label line (the view measures its font)
    int labelWidth = 0;   // pixels; 0: max(iconSize + 32, 96)
    int padding = 4;      // pixels around icon and label inside a cell
    int margin = 8;       // pixels between the work area's edge and the first cell
};

class DesktopGrid {
public:
    // Out-of-range metrics are clamped (icon 8..512 px, 1..8 lines, ...) and a work area
    // smaller than one cell still has one cell, so no value gives an empty or endless grid.
    DesktopGrid(const DesktopRect& workArea, const GridMetrics& metrics);
    DesktopGrid() : DesktopGrid(DesktopRect{0, 0, 1024, 768}, GridMetrics{}) {}

    const DesktopRect& WorkArea() const { return workArea_; }
    const GridMetrics& Metrics() const { return metrics_; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int CellCount() const { return columns_ * rows_; }
    bool Contains(const Cell& cell) const;

    // The cell's rectangle on the screen; IconRect is the icon's square in it, LabelRect the
    // label's area below the icon.
    DesktopRect CellRect(const Cell& cell) const;
    DesktopRect IconRect(const Cell& cell) const;
    DesktopRect LabelRect(const Cell& cell) const;

    // The cell under a screen point; none outside the grid.
    std::optional<Cell> CellAt(int x, int y) const;
    // The grid cell whose top-left corner is nearest to a screen point (clamped into the
    // grid): where an icon whose cell would start at (x, y) snaps to.
    Cell Snap(int x, int y) const;
    // The cell after `cell` in fill order (down the column, then the next column); none after
    // the last.
    std::optional<Cell> NextInOrder(const Cell& cell) const;
    // The first cell in fill order not in occupied; none when the grid is full.
    std::optional<Cell> NextFree(const std::set<Cell>& occupied) const;
    // The free cell nearest to `wanted` (wanted itself when free); none when the grid is full.
    std::optional<Cell> NearestFree(const Cell& wanted, const std::set<Cell>& occupied) const;
    // The position of a cell in fill order (0 for the first).
    int OrderOf(const Cell& cell) const { return cell.column * rows_ + cell.row; }

private:
    DesktopRect workArea_;
    GridMetrics metrics_;
    int cellWidth_ = 1, cellHeight_ = 1, columns_ = 1, rows_ = 1;
};

}  // namespace lumetra
