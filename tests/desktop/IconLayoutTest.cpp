// The icon layout: where items go when the folder is synchronised, what the pointer and the
// keyboard select, moving icons on the grid, and the generation the view repaints by.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/IconLayout.h"

namespace lumetra {
namespace {

// A grid of 4 columns and 3 rows of cells.
DesktopGrid SmallGrid() {
    GridMetrics m;
    const int cellW = std::max(m.iconSize + 32, 96) + 2 * m.padding;
    const int cellH = m.iconSize + m.labelLines * m.lineHeight + 3 * m.padding;
    return DesktopGrid(DesktopRect{0, 0, 4 * cellW + 2 * m.margin, 3 * cellH + 2 * m.margin}, m);
}

DesktopItem Item(const std::string& name, const std::string& label = "") {
    DesktopItem item;
    item.fileName = name;
    item.label = label.empty() ? name : label;
    item.iconName = "text-plain";
    return item;
}

std::vector<DesktopItem> Items(std::initializer_list<const char*> names) {
    std::vector<DesktopItem> items;
    for (const char* n : names) items.push_back(Item(n));
    return items;
}

Cell CellOfName(const IconLayout& layout, const std::string& name) {
    const auto index = layout.IndexOf(name);
    EXPECT_TRUE(index) << name;
    const auto cell = index ? layout.CellOf(*index) : std::nullopt;
    EXPECT_TRUE(cell) << name;
    return cell.value_or(Cell{-1, -1});
}

TEST(IconLayoutTest, FirstSyncFillsTheGridInOrderAndAnEmptyFolderShowsNothing) {
    IconLayout layout(SmallGrid());
    EXPECT_TRUE(layout.NeedsStoreRead(0));  // before the first sync, even with no items
    EXPECT_TRUE(layout.Sync(Items({"a", "b", "c", "d"})));
    EXPECT_EQ(CellOfName(layout, "a"), (Cell{0, 0}));
    EXPECT_EQ(CellOfName(layout, "b"), (Cell{0, 1}));
    EXPECT_EQ(CellOfName(layout, "c"), (Cell{0, 2}));
    EXPECT_EQ(CellOfName(layout, "d"), (Cell{1, 0}));

    IconLayout empty(SmallGrid());
    const uint64_t before = empty.Generation();
    EXPECT_TRUE(empty.Sync({}));  // the first sync is a change even when empty
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_FALSE(empty.HitTest(60, 40));
    EXPECT_FALSE(empty.Sync({}));
    EXPECT_EQ(empty.Generation(), before + 1);
    EXPECT_FALSE(empty.NeedsStoreRead(0));
}

TEST(IconLayoutTest, StoredPlacesComeFirstAndTwoItemsNeverShareACell) {
    IconLayout layout(SmallGrid());
    layout.SetStoredPlaces({{"a", {2, 1}},
                            {"b", {2, 1}},     // the same cell as a: a comes first in the list
                            {"c", {40, 40}},   // off this grid
                            {"gone", {0, 0}}});  // no such item now: its cell stays free to use
    layout.Sync(Items({"a", "b", "c", "d"}));
    EXPECT_EQ(CellOfName(layout, "a"), (Cell{2, 1}));
    EXPECT_EQ(CellOfName(layout, "b"), (Cell{0, 0}));
    EXPECT_EQ(CellOfName(layout, "c"), (Cell{0, 1}));
    EXPECT_EQ(CellOfName(layout, "d"), (Cell{0, 2}));
    // Two items with equal labels are two files: each has its own cell.
    IconLayout twins(SmallGrid());
    twins.Sync({Item("one.desktop", "Same"), Item("two.desktop", "Same")});
    EXPECT_NE(CellOfName(twins, "one.desktop"), CellOfName(twins, "two.desktop"));
    // The absent item's place is kept for the store, so that it comes back to it.
    EXPECT_EQ(layout.Places().at("gone"), (Cell{0, 0}));
}

TEST(IconLayoutTest, LaterSyncsKeepPlacesAndSelectionAndPlaceOnlyNewItems) {
    IconLayout layout(SmallGrid());
    layout.Sync(Items({"a", "b", "c"}));
    layout.MoveItem(*layout.IndexOf("b"), {3, 2});
    layout.Click(layout.IndexOf("b"), {});
    EXPECT_FALSE(layout.NeedsStoreRead(3));
    EXPECT_TRUE(layout.NeedsStoreRead(4));
    // A store read now speaks only for items that have no cell yet.
    layout.SetStoredPlaces({{"b", {0, 0}}, {"new", {1, 1}}});
    EXPECT_TRUE(layout.Sync(Items({"a", "b", "c", "new", "newer"})));
    EXPECT_EQ(CellOfName(layout, "a"), (Cell{0, 0}));
    EXPECT_EQ(CellOfName(layout, "b"), (Cell{3, 2}));
    EXPECT_EQ(CellOfName(layout, "new"), (Cell{1, 1}));
    EXPECT_EQ(CellOfName(layout, "newer"), (Cell{0, 1}));  // b's old cell, free again
    EXPECT_EQ(layout.SelectedNames(), std::vector<std::string>{"b"});
    // b goes: its selection with it. It comes back: to its place, unselected.
    layout.Sync(Items({"a", "c", "new", "newer"}));
    EXPECT_TRUE(layout.SelectedNames().empty());
    layout.Sync(Items({"a", "b", "c", "new", "newer"}));
    EXPECT_EQ(CellOfName(layout, "b"), (Cell{3, 2}));
    EXPECT_TRUE(layout.SelectedNames().empty());
}

TEST(IconLayoutTest, ARenamedItemKeepsItsPlaceAndSelection) {
    IconLayout layout(SmallGrid());
    layout.Sync(Items({"a", "b", "c"}));
    layout.MoveItem(*layout.IndexOf("b"), {2, 2});
    layout.Click(layout.IndexOf("b"), {});
    EXPECT_FALSE(layout.Rename("b", "c"));        // taken
    EXPECT_FALSE(layout.Rename("missing", "x"));
    ASSERT_TRUE(layout.Rename("b", "z"));
    layout.Sync(Items({"a", "c", "z"}));
    EXPECT_EQ(CellOfName(layout, "z"), (Cell{2, 2}));
    EXPECT_EQ(layout.SelectedNames(), std::vector<std::string>{"z"});
    EXPECT_FALSE(layout.Places().contains("b"));
    // Without the rename the new name would be a new item in the next free cell.
    layout.Sync(Items({"a", "c", "y"}));
    EXPECT_EQ(CellOfName(layout, "y"), (Cell{0, 1}));
}

TEST(IconLayoutTest, GenerationChangesExactlyWhenWhatIsDrawnChanges) {
    IconLayout layout(SmallGrid());
    layout.Sync(Items({"a", "b"}));
    uint64_t g = layout.Generation();
    const auto expectSame = [&](const char* what) {
        EXPECT_EQ(layout.Generation(), g) << what;
    };
    const auto expectNew = [&](const char* what) {
        EXPECT_GT(layout.Generation(), g) << what;
        g = layout.Generation();
    };
    layout.Sync(Items({"a", "b"}));
    expectSame("the same items");
    layout.Click(0, {});
    expectNew("a selected");
    layout.Click(0, {});
    expectSame("a clicked again");
    layout.Click(std::nullopt, {.ctrl = true});
    expectSame("ctrl-click on empty space");
    auto relabelled = Items({"a", "b"});
    relabelled[1].label = "B renamed";
    layout.Sync(relabelled);
    expectNew("a label");
    relabelled[1].iconName = "folder";
    layout.Sync(relabelled);
    expectNew("an icon");
    layout.MoveSelected(0, 0);
    expectSame("a move by nothing");
    layout.MoveSelected(layout.Grid().CellWidth(), 0);
    expectNew("a move");
    layout.SelectInRect({-100, -100, 1, 1}, {});
    expectNew("a band over nothing clears the selection");
    layout.SelectInRect({-100, -100, 2, 2}, {});
    expectSame("the band grows over nothing");
    layout.SetGrid(SmallGrid());
    expectNew("a new grid");
}

TEST(IconLayoutTest, HitTestFindsIconsAndLabelsOnly) {
    IconLayout layout(SmallGrid());
    layout.Sync(Items({"a", "b"}));
    const DesktopGrid& grid = layout.Grid();
    const DesktopRect icon = grid.IconRect({0, 0}), label = grid.LabelRect({0, 1}), cell = grid.CellRect({0, 0});
    EXPECT_EQ(layout.HitTest(icon.x, icon.y), 0u);
    EXPECT_EQ(layout.HitTest(label.x + label.width - 1, label.y + label.height - 1), 1u);
    EXPECT_FALSE(layout.HitTest(cell.x, cell.y));  // the padding beside the icon
    EXPECT_FALSE(layout.HitTest(grid.IconRect({2, 2}).x + 1, grid.IconRect({2, 2}).y + 1));
}

TEST(IconLayoutTest, ClicksSelectWithCtrlAndShift) {
    // Fill order: a b c (first column), d e (second).
    const Modifiers plain, ctrl{.ctrl = true}, shift{.shift = true}, both{.ctrl = true, .shift = true};
    struct Step {
        std::optional<size_t> index;
        Modifiers modifiers;
        std::vector<std::string> selected;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"plain click selects one", {{0, plain, {"a"}}, {3, plain, {"d"}}}},
        {"empty space clears", {{1, plain, {"b"}}, {std::nullopt, plain, {}}}},
        {"ctrl on empty space keeps", {{1, plain, {"b"}}, {std::nullopt, ctrl, {"b"}}}},
        {"ctrl toggles", {{0, plain, {"a"}}, {2, ctrl, {"a", "c"}}, {0, ctrl, {"c"}}}},
        {"shift takes the range in fill order", {{1, plain, {"b"}}, {3, shift, {"b", "c", "d"}}}},
        {"shift backwards", {{4, plain, {"e"}}, {2, shift, {"c", "d", "e"}}}},
        {"shift replaces, ctrl+shift adds",
         {{0, plain, {"a"}}, {3, ctrl, {"a", "d"}}, {4, shift, {"d", "e"}},
          {0, ctrl, {"a", "d", "e"}}, {1, both, {"a", "b", "d", "e"}}}},
        {"shift with no anchor is a plain click", {{2, shift, {"c"}}}},
        {"an index past the end is empty space", {{1, plain, {"b"}}, {99, plain, {}}}},
    };
    for (const auto& t : cases) {
        IconLayout layout(SmallGrid());
        layout.Sync(Items({"a", "b", "c", "d", "e"}));
        for (const auto& step : t.steps) {
            layout.Click(step.index, step.modifiers);
            EXPECT_EQ(layout.SelectedNames(), step.selected) << t.what;
        }
    }
}

TEST(IconLayoutTest, RubberBandWorksAgainstTheSelectionItStartedWith) {
    IconLayout layout(SmallGrid());
    layout.Sync(Items({"a", "b", "c", "d"}));
    const DesktopGrid& grid = layout.Grid();
    const DesktopRect ab{grid.IconRect({0, 0}).x, grid.IconRect({0, 0}).y, 4,
                         grid.IconRect({0, 1}).y - grid.IconRect({0, 0}).y + 4};  // a and b's icons
    layout.SelectInRect(ab, {});
    EXPECT_EQ(layout.SelectedNames(), (std::vector<std::string>{"a", "b"}));
    // Shrinking the band unselects what it left.
    layout.SelectInRect({ab.x, ab.y, 4, 4}, {});
    EXPECT_EQ(layout.SelectedNames(), std::vector<std::string>{"a"});

    layout.Click(layout.IndexOf("d"), {});
    layout.SelectInRect(ab, {.shift = true});
    EXPECT_EQ(layout.SelectedNames(), (std::vector<std::string>{"a", "b", "d"}));
    layout.Click(layout.IndexOf("a"), {});  // a new start: a alone
    layout.SelectInRect(ab, {.ctrl = true});
    EXPECT_EQ(layout.SelectedNames(), std::vector<std::string>{"b"});
    layout.SelectInRect({ab.x, ab.y, 4, 4}, {.ctrl = true});  // the band shrinks back to a
    EXPECT_TRUE(layout.SelectedNames().empty());
}

TEST(IconLayoutTest, ArrowKeysMoveTheFocusToTheNearestItemThatWay) {
    IconLayout layout(SmallGrid());
    // a b c in the first column, d e in the second; f placed at (3, 2).
    layout.SetStoredPlaces({{"f", {3, 2}}});
    layout.Sync(Items({"a", "b", "c", "d", "e", "f"}));
    layout.MoveSelection(Direction::Right, {});  // no focus yet: the first item
    EXPECT_EQ(layout.SelectedNames(), std::vector<std::string>{"a"});
    layout.MoveSelection(Direction::Down, {});
    EXPECT_EQ(layout.SelectedNames(), std::vector<std::string>{"b"});
    layout.MoveSelection(Direction::Right, {});
    EXPECT_EQ(layout.SelectedNames(), std::vector<std::string>{"e"});
    layout.MoveSelection(Direction::Right, {});  // nothing in row 1 further right: f is nearest
    EXPECT_EQ(layout.SelectedNames(), std::vector<std::string>{"f"});
    layout.MoveSelection(Direction::Right, {});  // nothing further: nothing changes
    EXPECT_EQ(layout.SelectedNames(), std::vector<std::string>{"f"});
    layout.MoveSelection(Direction::Left, {.ctrl = true});  // focus only
    EXPECT_EQ(layout.SelectedNames(), std::vector<std::string>{"f"});
    EXPECT_EQ(layout.Focus(), layout.IndexOf("e"));
    layout.MoveSelection(Direction::Up, {.shift = true});  // the range from the anchor f to d
    EXPECT_EQ(layout.SelectedNames(), (std::vector<std::string>{"d", "e", "f"}));
}

TEST(IconLayoutTest, MovingSelectedIconsSnapsToFreeCells) {
    IconLayout layout(SmallGrid());
    layout.Sync(Items({"a", "b", "c", "d"}));  // a b c down column 0, d at (1, 0)
    const int w = layout.Grid().CellWidth(), h = layout.Grid().CellHeight();
    layout.Click(layout.IndexOf("a"), {});
    layout.Click(layout.IndexOf("b"), {.ctrl = true});
    // Two columns right, a little off the grid lines: both keep their shape.
    auto moved = layout.MoveSelected(2 * w + w / 3, h / 3);
    EXPECT_EQ(moved, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(CellOfName(layout, "a"), (Cell{2, 0}));
    EXPECT_EQ(CellOfName(layout, "b"), (Cell{2, 1}));
    EXPECT_EQ(layout.Places().at("a"), (Cell{2, 0}));  // what the store is given
    // Onto d's cell: a takes the nearest free cell, b goes where it aimed.
    layout.MoveSelected(-w, 0);
    EXPECT_EQ(CellOfName(layout, "d"), (Cell{1, 0}));
    EXPECT_NE(CellOfName(layout, "a"), (Cell{1, 0}));
    EXPECT_EQ(CellOfName(layout, "b"), (Cell{1, 1}));
    // Far off the screen: onto the edge, still on distinct cells.
    layout.MoveSelected(1 << 30, 1 << 30);
    EXPECT_TRUE(layout.Grid().Contains(CellOfName(layout, "a")));
    EXPECT_TRUE(layout.Grid().Contains(CellOfName(layout, "b")));
    EXPECT_EQ(CellOfName(layout, "a"), (Cell{3, 2}));
    EXPECT_NE(CellOfName(layout, "b"), (Cell{3, 2}));
}

TEST(IconLayoutTest, MoreItemsThanCellsLeavesTheRestUnplaced) {
    IconLayout layout(SmallGrid());
    std::vector<DesktopItem> many;
    for (int i = 0; i < 10000; ++i) many.push_back(Item("file" + std::to_string(100000 + i)));
    many.push_back(Item("file100000"));  // listed twice: kept once
    layout.Sync(many);
    ASSERT_EQ(layout.Count(), 10000u);
    size_t placed = 0;
    for (size_t i = 0; i < layout.Count(); ++i) placed += layout.CellOf(i) ? 1 : 0;
    EXPECT_EQ(placed, size_t(layout.Grid().CellCount()));
    layout.SelectAll();
    EXPECT_EQ(layout.SelectedIndices().size(), placed);  // only what is drawn
    // A bigger screen takes more of them.
    layout.SetGrid(DesktopGrid(DesktopRect{0, 0, 4000, 3000}, GridMetrics{}));
    size_t placedNow = 0;
    for (size_t i = 0; i < layout.Count(); ++i) placedNow += layout.CellOf(i) ? 1 : 0;
    EXPECT_EQ(placedNow, size_t(layout.Grid().CellCount()));
}

}  // namespace
}  // namespace lumetra
