// The icon grid: cells inside the work area, points to cells and back, fill order, free cells,
// and metrics or screens that would give no grid or an endless one.

#include <gtest/gtest.h>

#include <climits>

#include "desktop/DesktopGrid.h"

namespace lumetra {
namespace {

const DesktopRect kScreen{0, 0, 1024, 768};

bool Inside(const DesktopRect& inner, const DesktopRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

TEST(DesktopGridTest, CellsTileTheWorkAreaInsideItsMargins) {
    const DesktopRect area{100, 50, 800, 600};  // a work area beside a panel
    GridMetrics metrics;
    metrics.margin = 10;
    const DesktopGrid grid(area, metrics);
    ASSERT_GT(grid.Columns(), 1);
    ASSERT_GT(grid.Rows(), 1);
    const DesktopRect inner{area.x + 10, area.y + 10, area.width - 20, area.height - 20};
    for (int c = 0; c < grid.Columns(); ++c) {
        for (int r = 0; r < grid.Rows(); ++r) {
            const Cell cell{c, r};
            const DesktopRect rect = grid.CellRect(cell);
            EXPECT_TRUE(Inside(rect, inner)) << c << "," << r;
            EXPECT_TRUE(Inside(grid.IconRect(cell), rect));
            EXPECT_TRUE(Inside(grid.LabelRect(cell), rect));
            EXPECT_GE(grid.LabelRect(cell).y, grid.IconRect(cell).y + grid.IconRect(cell).height);
            // Every pixel of a cell maps back to it, corners included.
            EXPECT_EQ(grid.CellAt(rect.x, rect.y), cell);
            EXPECT_EQ(grid.CellAt(rect.x + rect.width - 1, rect.y + rect.height - 1), cell);
            EXPECT_EQ(grid.Snap(rect.x, rect.y), cell);
        }
    }
    // One more cell would not fit.
    EXPECT_GT(grid.CellRect({grid.Columns(), 0}).x + grid.CellWidth(), inner.x + inner.width);
    EXPECT_GT(grid.CellRect({0, grid.Rows()}).y + grid.CellHeight(), inner.y + inner.height);
    EXPECT_FALSE(grid.CellAt(area.x + 5, area.y + 5));  // in the margin
    EXPECT_FALSE(grid.CellAt(area.x + area.width - 1, area.y + area.height - 1));
}

TEST(DesktopGridTest, CellsGrowWithTheIconAndTheLabelLines) {
    GridMetrics small, big, tall;
    big.iconSize = 96;
    tall.labelLines = 4;
    const DesktopGrid a(kScreen, small), b(kScreen, big), c(kScreen, tall);
    EXPECT_GT(b.CellWidth(), a.CellWidth());
    EXPECT_GT(b.CellHeight(), a.CellHeight());
    EXPECT_EQ(c.CellWidth(), a.CellWidth());
    EXPECT_EQ(c.CellHeight() - a.CellHeight(), 2 * small.lineHeight);
    EXPECT_GE(a.CellWidth(), small.iconSize);
    EXPECT_GE(a.CellHeight(), small.iconSize + small.labelLines * small.lineHeight);
}

TEST(DesktopGridTest, SnapTakesTheNearestCellAndStaysOnTheGrid) {
    const DesktopGrid grid(kScreen, GridMetrics{});
    const DesktopRect c11 = grid.CellRect({1, 1});
    const int w = grid.CellWidth(), h = grid.CellHeight();
    struct Case {
        int x, y;
        Cell want;
    } cases[] = {
        {c11.x + w / 2 - 1, c11.y + h / 2 - 1, {1, 1}},  // just under half a cell right and down
        {c11.x + w / 2 + 1, c11.y, {2, 1}},              // just over half a cell right
        {c11.x - w / 2 + 1, c11.y - h / 2 + 1, {1, 1}},
        {-5000, -5000, {0, 0}},                          // off the screen: the nearest edge
        {INT_MAX, INT_MAX, {grid.Columns() - 1, grid.Rows() - 1}},
        {INT_MIN, INT_MAX, {0, grid.Rows() - 1}},
    };
    for (const auto& t : cases) EXPECT_EQ(grid.Snap(t.x, t.y), t.want) << t.x << "," << t.y;
}

TEST(DesktopGridTest, IconsFillDownTheColumnThenTheNextColumn) {
    const DesktopGrid grid(DesktopRect{0, 0, 400, 300}, GridMetrics{});
    ASSERT_GE(grid.Rows(), 2);
    std::set<Cell> occupied;
    std::vector<Cell> order;
    while (auto next = grid.NextFree(occupied)) {
        order.push_back(*next);
        occupied.insert(*next);
    }
    ASSERT_EQ(order.size(), size_t(grid.CellCount()));
    EXPECT_EQ(order[0], (Cell{0, 0}));
    EXPECT_EQ(order[1], (Cell{0, 1}));
    EXPECT_EQ(order[size_t(grid.Rows())], (Cell{1, 0}));
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(grid.OrderOf(order[i]), int(i));
    // Full: nothing more, and no nearest free cell either.
    EXPECT_FALSE(grid.NextFree(occupied));
    EXPECT_FALSE(grid.NearestFree({0, 0}, occupied));
    // Cells off the grid in the set do not count as filling it.
    EXPECT_EQ(grid.NextFree({{-1, 0}, {99, 99}}), (Cell{0, 0}));
}

TEST(DesktopGridTest, NearestFreeCellIsTheClosestOne) {
    const DesktopGrid grid(kScreen, GridMetrics{});
    std::set<Cell> occupied = {{3, 3}, {3, 4}, {2, 3}};
    EXPECT_EQ(grid.NearestFree({5, 5}, occupied), (Cell{5, 5}));
    // The straight neighbours are one step away, diagonals farther; ties go in fill order.
    EXPECT_EQ(grid.NearestFree({3, 3}, occupied), (Cell{3, 2}));
    occupied.insert({3, 2});
    EXPECT_EQ(grid.NearestFree({3, 3}, occupied), (Cell{4, 3}));
    // A wanted cell off the grid starts from the nearest edge cell.
    EXPECT_EQ(grid.NearestFree({-4, 100}, occupied), (Cell{0, grid.Rows() - 1}));
}

TEST(DesktopGridTest, BadMetricsAndScreensStillGiveAGrid) {
    struct Case {
        const char* what;
        DesktopRect area;
        GridMetrics metrics;
    } cases[] = {
        {"zero sizes", {0, 0, 1024, 768}, {0, 0, 0, 0, 0, 0}},
        {"negative sizes", {0, 0, 1024, 768}, {-48, -2, -16, -1, -4, -8}},
        {"huge sizes", {0, 0, 1024, 768}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
        {"empty screen", {0, 0, 0, 0}, {}},
        {"negative screen", {-10, -10, -100, -100}, {}},
        {"huge screen", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {}},
        {"screen smaller than a cell", {0, 0, 20, 20}, {}},
    };
    for (const auto& t : cases) {
        const DesktopGrid grid(t.area, t.metrics);
        EXPECT_GE(grid.Columns(), 1) << t.what;
        EXPECT_GE(grid.Rows(), 1) << t.what;
        EXPECT_GE(grid.CellWidth(), 8) << t.what;
        EXPECT_GE(grid.CellHeight(), 8) << t.what;
        EXPECT_LE(grid.CellCount(), 1 << 20) << t.what;
        // Points anywhere snap onto the grid.
        EXPECT_TRUE(grid.Contains(grid.Snap(INT_MIN, INT_MAX))) << t.what;
        EXPECT_TRUE(grid.NextFree({})) << t.what;
    }
}

}  // namespace
}  // namespace lumetra
