#pragma once
// Paints the desktop icons (picture and label) into a picture of the screen's size, which the
// player draws over its scene. The toolkit of the target system implements it (platform/gtk:
// the user's icon theme, Pango labels); nothing here names a toolkit type.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lumetra {

struct IconPaintRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// One icon: where its picture and its label go in the picture (the grid's rectangles), the
// label (UTF-8), the icon (a theme name or an absolute path, then further theme names; none
// found gives a generic file or folder picture).
struct IconPaintItem {
    IconPaintRect icon, label;
    std::string text;
    std::string iconName;
    std::vector<std::string> iconFallbacks;
    bool isDirectory = false;
    bool selected = false;
    bool focused = false;  // the keyboard's item: a thin frame
};

struct IconPaintStyle {
    int iconSize = 48;    // the picture's side in pixels
    int labelLines = 2;   // longer labels end in an ellipsis (a selected one shows whole)
};

// A picture in the texture's A8R8G8B8 layout (bytes B, G, R, A; alpha not premultiplied),
// rows top first, tightly packed. Transparent wherever no icon is.
struct IconPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
    // The smallest rectangle holding every pixel that is not fully transparent (width 0:
    // none); only this part needs drawing over the scene.
    IconPaintRect used;
};

class IconPainter {
public:
    virtual ~IconPainter() = default;
    // The pictures of the icon theme are looked up once per name and size and kept.
    // band: the rubber band being dragged, drawn over the icons (width 0: none).
    virtual IconPicture Paint(int width, int height, std::span<const IconPaintItem> items,
                              const IconPaintStyle& style, const IconPaintRect& band = {}) = 0;
};

// Null when the toolkit cannot paint (the player then draws no icons).
std::unique_ptr<IconPainter> CreateIconPainter();

}  // namespace lumetra
