/*
 * Lays a grid of equal cells over a clamped work area and answers geometry and placement questions
 * about it. The constructor clamps the metrics and the area, then works out the cell size and the
 * column and row counts once; every other method reads those cached values. CellRect underlies
 * IconRect and LabelRect. Contains guards CellAt, NextInOrder, NextFree and NearestFree, which
 * walk or search cells in the column-major fill order that OrderOf numbers.
 */
#include "desktop/DesktopGrid.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>

namespace lumetra {

namespace {

// Keeps the screen size in a range where cell arithmetic cannot overflow.
constexpr int kMaxScreenSide = 1 << 16;

// Each metric is forced into its range; a labelWidth of 0 or less first takes its default, e.g.
// iconSize 48 gives max(80, 96) = 96.
GridMetrics Clamped(GridMetrics m) {
    m.iconSize = std::clamp(m.iconSize, 8, 512);
    m.labelLines = std::clamp(m.labelLines, 1, 8);
    m.lineHeight = std::clamp(m.lineHeight, 4, 128);
    if (m.labelWidth <= 0) m.labelWidth = std::max(m.iconSize + 32, 96);
    m.labelWidth = std::clamp(m.labelWidth, 8, 1024);
    m.padding = std::clamp(m.padding, 0, 64);
    m.margin = std::clamp(m.margin, 0, 256);
    return m;
}

// Bounding origin and size to ±2^16 keeps sums of coordinates and cell offsets within int.
DesktopRect ClampedArea(DesktopRect r) {
    r.x = std::clamp(r.x, -kMaxScreenSide, kMaxScreenSide);
    r.y = std::clamp(r.y, -kMaxScreenSide, kMaxScreenSide);
    r.width = std::clamp(r.width, 0, kMaxScreenSide);
    r.height = std::clamp(r.height, 0, kMaxScreenSide);
    return r;
}

// Floor division for the negative side of the work area's origin.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

DesktopGrid::DesktopGrid(const DesktopRect& workArea, const GridMetrics& metrics)
    : workArea_(ClampedArea(workArea)), metrics_(Clamped(metrics)) {
    const auto& m = metrics_;
    // With default metrics a cell is max(48, 96) + 8 = 104 wide and 48 + 2 * 16 + 12 = 92 high; a
    // 1024 x 768 area with margin 8 then gives 1008 / 104 = 9 columns and 752 / 92 = 8 rows.
    cellWidth_ = std::max(m.iconSize, m.labelWidth) + 2 * m.padding;
    cellHeight_ = m.iconSize + m.labelLines * m.lineHeight + 3 * m.padding;
    // max(1, ...) keeps one column or row even when the area is smaller than the margins plus a
    // cell.
    columns_ = std::max(1, (workArea_.width - 2 * m.margin) / cellWidth_);
    rows_ = std::max(1, (workArea_.height - 2 * m.margin) / cellHeight_);
}

bool DesktopGrid::Contains(const Cell& cell) const {
    return cell.column >= 0 && cell.row >= 0 && cell.column < columns_ && cell.row < rows_;
}

DesktopRect DesktopGrid::CellRect(const Cell& cell) const {
    return {workArea_.x + metrics_.margin + cell.column * cellWidth_,
            workArea_.y + metrics_.margin + cell.row * cellHeight_, cellWidth_, cellHeight_};
}

DesktopRect DesktopGrid::IconRect(const Cell& cell) const {
    const DesktopRect c = CellRect(cell);
    // The icon is centred across the cell and sits one padding below its top; the label starts one
    // more padding below the icon.
    return {c.x + (c.width - metrics_.iconSize) / 2, c.y + metrics_.padding, metrics_.iconSize,
            metrics_.iconSize};
}

DesktopRect DesktopGrid::LabelRect(const Cell& cell) const {
    const DesktopRect c = CellRect(cell);
    // The label is at most the cell's width and is centred in it.
    const int width = std::min(metrics_.labelWidth, c.width);
    return {c.x + (c.width - width) / 2, c.y + 2 * metrics_.padding + metrics_.iconSize, width,
            metrics_.labelLines * metrics_.lineHeight};
}

std::optional<Cell> DesktopGrid::CellAt(int x, int y) const {
    // 64-bit offsets keep points near the int limits from overflowing. Points left of or above the
    // first cell are rejected before dividing, because truncating division would put small
    // negative offsets into cell 0.
    const int64_t dx = int64_t(x) - workArea_.x - metrics_.margin;
    const int64_t dy = int64_t(y) - workArea_.y - metrics_.margin;
    if (dx < 0 || dy < 0) return std::nullopt;
    const Cell cell{int(dx / cellWidth_), int(dy / cellHeight_)};
    if (!Contains(cell)) return std::nullopt;
    return cell;
}

Cell DesktopGrid::Snap(int x, int y) const {
    const int64_t dx = int64_t(x) - workArea_.x - metrics_.margin;
    const int64_t dy = int64_t(y) - workArea_.y - metrics_.margin;
    // Rounds to the nearest cell start by adding half a cell before floor division. The offset is
    // first bounded to between one cell before the grid and its far edge, so the int cast holds,
    // and the result is clamped into the grid; e.g. with 104-pixel cells an offset of 60 gives 112
    // / 104 = 1 and 40 gives 0.
    const auto nearest = [](int64_t d, int size, int count) {
        const int64_t clampedD = std::clamp<int64_t>(d, -int64_t(size), int64_t(count) * size);
        return std::clamp(FloorDiv(int(clampedD) + size / 2, size), 0, count - 1);
    };
    return {nearest(dx, cellWidth_, columns_), nearest(dy, cellHeight_, rows_)};
}

std::optional<Cell> DesktopGrid::NextInOrder(const Cell& cell) const {
    Cell next = cell;
    // Past the last row it wraps to the top of the next column; past the last column Contains
    // fails and none is returned.
    if (++next.row >= rows_) {
        next.row = 0;
        ++next.column;
    }
    if (!Contains(next)) return std::nullopt;
    return next;
}

std::optional<Cell> DesktopGrid::NextFree(const std::set<Cell>& occupied) const {
    // A set smaller than the grid always leaves a free cell, so the entries are counted only when
    // the set is at least as large.
    if (occupied.size() >= size_t(CellCount())) {
        // Only cells of the grid count; a set holding others may still leave room.
        size_t inside = 0;
        for (const Cell& c : occupied) inside += Contains(c) ? 1 : 0;
        if (inside >= size_t(CellCount())) return std::nullopt;
    }
    // The walk starts at the top-left, so the first free cell found has the lowest OrderOf.
    for (std::optional<Cell> c = Cell{0, 0}; c; c = NextInOrder(*c))
        if (!occupied.contains(*c)) return c;
    return std::nullopt;
}

std::optional<Cell> DesktopGrid::NearestFree(const Cell& wanted, const std::set<Cell>& occupied) const {
    // A wanted cell outside the grid is first moved to the nearest edge cell.
    const Cell start{std::clamp(wanted.column, 0, columns_ - 1), std::clamp(wanted.row, 0, rows_ - 1)};
    if (!occupied.contains(start)) return start;
    // Rings of growing distance (Chebyshev); in a ring the cell nearest in a straight line
    // wins, ties going the way icons fill (down the column first).
    const int maxRing = std::max(columns_, rows_);
    // No two cells are more than max(columns, rows) - 1 apart in either direction, so this many
    // rings reach every cell from any start.
    for (int ring = 1; ring <= maxRing; ++ring) {
        std::optional<Cell> best;
        int bestDistance = INT_MAX;
        const auto consider = [&](int c, int r) {
            const Cell cell{c, r};
            if (!Contains(cell) || occupied.contains(cell)) return;
            const int dc = c - start.column, dr = r - start.row;
            const int distance = dc * dc + dr * dr;
            // best is dereferenced only on a tie, which needs a cell that already set best. E.g.
            // from (2,2) in ring 1, (1,2) and (2,1) both have distance 1; (1,2) has order rows +
            // 2, below 2 * rows + 1 once rows > 1, so it wins.
            if (distance < bestDistance ||
                (distance == bestDistance && OrderOf(cell) < OrderOf(*best))) {
                bestDistance = distance;
                best = cell;
            }
        };
        // Only the ring's border: the cells inside it were looked at before.
        for (int c = start.column - ring; c <= start.column + ring; ++c) {
            // The top and bottom edges include the corners; the side loop below leaves out those
            // rows so that no cell is looked at twice.
            consider(c, start.row - ring);
            consider(c, start.row + ring);
        }
        for (int r = start.row - ring + 1; r <= start.row + ring - 1; ++r) {
            consider(start.column - ring, r);
            consider(start.column + ring, r);
        }
        // The first ring holding any free cell ends the search, so ring distance decides before
        // straight-line distance.
        if (best) return best;
    }
    return std::nullopt;
}

}  // namespace lumetra
