// The desktop icons painted with the icon theme and Pango, without a display: transparent
// wherever no icon is, white labels with a shadow inside their rectangles, the selection's
// translucent colour handed over with straight (not premultiplied) alpha, and hostile items
// (a 4,000-character name, bytes that are not UTF-8, icon names of files that are no pictures)
// painted within their cells.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/IconPainter.h"

namespace lumetra {
namespace {

struct Px {
    int b, g, r, a;
};
Px At(const IconPicture& p, int x, int y) {
    const uint8_t* q = &p.bgra[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4];
    return {q[0], q[1], q[2], q[3]};
}
int CountIf(const IconPicture& p, int x0, int y0, int x1, int y1, bool (*pred)(Px)) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) n += pred(At(p, x, y)) ? 1 : 0;
    return n;
}

IconPaintItem Item(int x, int y, std::string text, std::string icon = "text-x-generic") {
    IconPaintItem item;
    item.icon = {x + 24, y + 4, 48, 48};
    item.label = {x, y + 56, 96, 32};
    item.text = std::move(text);
    item.iconName = std::move(icon);
    return item;
}

TEST(IconPainter, PaintsIconsAndShadowedLabelsOnTransparency) {
    auto painter = CreateIconPainter();
    ASSERT_NE(painter, nullptr);
    std::vector<IconPaintItem> items = {Item(8, 8, "notes.txt"), Item(8, 120, "chosen", "no-such-icon-name")};
    items[1].selected = true;
    const IconPicture p = painter->Paint(400, 300, items, IconPaintStyle{});
    ASSERT_EQ(p.width, 400);
    ASSERT_EQ(p.bgra.size(), 400u * 300u * 4u);

    // Nothing outside the cells; the used rectangle (all that is drawn over the scene) holds
    // both icons and no more.
    EXPECT_EQ(CountIf(p, 120, 0, 400, 300, [](Px q) { return q.a != 0; }), 0);
    int outside = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (At(p, x, y).a != 0 && (x < p.used.x || y < p.used.y || x >= p.used.x + p.used.width ||
                                        y >= p.used.y + p.used.height))
                ++outside;
    EXPECT_EQ(outside, 0);
    EXPECT_LE(p.used.x + p.used.width, 120);
    EXPECT_GE(p.used.y + p.used.height, items[1].label.y + 10);
    EXPECT_LE(p.used.y + p.used.height, items[1].label.y + items[1].label.height + 4);
    // A picture (the theme's, or the plain sheet without a theme) in each icon square.
    for (const auto& item : items)
        EXPECT_GT(CountIf(p, item.icon.x, item.icon.y, item.icon.x + 48, item.icon.y + 48,
                          [](Px q) { return q.a > 200; }), 200);
    // White text and its dark shadow in the label.
    const auto& label = items[0].label;
    EXPECT_GT(CountIf(p, label.x, label.y, label.x + label.width, label.y + label.height,
                      [](Px q) { return q.a > 200 && q.r > 220 && q.g > 220 && q.b > 220; }), 10);
    EXPECT_GT(CountIf(p, label.x, label.y, label.x + label.width, label.y + label.height + 2,
                      [](Px q) { return q.a > 100 && q.r < 40 && q.g < 40 && q.b < 40; }), 20);

    // The selection's colour beside the selected icon (its highlight is wider than the
    // picture): straight alpha, so the colour keeps its full values.
    const Px highlight = At(p, items[1].icon.x - 2, items[1].icon.y + 24);
    EXPECT_NEAR(highlight.a, 153, 3);
    EXPECT_NEAR(highlight.r, 61, 3);
    EXPECT_NEAR(highlight.g, 122, 3);
    EXPECT_NEAR(highlight.b, 219, 3);
}

TEST(IconPainter, HostileItemsStayInTheirCells) {
    auto painter = CreateIconPainter();
    std::vector<IconPaintItem> items = {
        Item(0, 0, std::string(4000, 'W')),
        Item(100, 0, std::string("bad \xff\xfe name \xc3", 14), "/dev/zero"),
        Item(200, 0, "dir", "/"),
        Item(300, 0, "missing", "/no/such/picture.png"),
    };
    items[0].selected = true;
    const IconPicture p = painter->Paint(400, 300, items, IconPaintStyle{});
    ASSERT_EQ(p.height, 300);
    // Two lines for the unselected labels, at most five for the selected one (16 px a line).
    EXPECT_EQ(CountIf(p, 100, 56 + 2 * 18 + 4, 400, 300, [](Px q) { return q.a != 0; }), 0);
    EXPECT_EQ(CountIf(p, 0, 56 + 5 * 18 + 4, 100, 300, [](Px q) { return q.a != 0; }), 0);
    // Each still has a picture where its icon goes.
    for (const auto& item : items)
        EXPECT_GT(CountIf(p, item.icon.x, item.icon.y, item.icon.x + 48, item.icon.y + 48,
                          [](Px q) { return q.a > 200; }), 100) << item.text.substr(0, 10);
    // Sizes no texture can have give an empty picture.
    EXPECT_TRUE(painter->Paint(0, 10, items, IconPaintStyle{}).bgra.empty());
    EXPECT_EQ(painter->Paint(50, 50, {}, IconPaintStyle{}).used.width, 0);  // nothing to draw
    EXPECT_TRUE(painter->Paint(100000, 10, items, IconPaintStyle{}).bgra.empty());
}

}  // namespace
}  // namespace lumetra
