// The desktop icons painted with GTK's icon theme, Pango and Cairo: each icon's picture at the
// icon size, centred in its cell, the label below it in white with a dark shadow (readable on
// any scene), wrapped at the cell's width and ellipsised after the style's lines; a selected
// icon gets a translucent highlight behind picture and label, and its whole label.

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/ui/IconPainter.h"

namespace lumetra {

namespace {

// Pictures named by a path (a launcher's Icon=) larger than this are not decoded: a desktop
// file can name any file.
constexpr long long kMaxIconFileBytes = 8ll << 20;
// Names kept with their pictures; the cache is emptied when it grows past this.
constexpr size_t kMaxCachedIcons = 1024;

class GtkIconPainter final : public IconPainter {
public:
    GtkIconPainter() {
        // The user's theme (through the display's settings) when GTK has a display; else a
        // theme of our own, which looks in the usual places (hicolor and the default theme).
        if (gdk_screen_get_default()) {
            theme_ = GTK_ICON_THEME(g_object_ref(gtk_icon_theme_get_default()));
        } else {
            theme_ = gtk_icon_theme_new();
        }
    }
    ~GtkIconPainter() override {
        ClearCache();
        g_object_unref(theme_);
    }
    GtkIconPainter(const GtkIconPainter&) = delete;
    GtkIconPainter& operator=(const GtkIconPainter&) = delete;

    IconPicture Paint(int width, int height, std::span<const IconPaintItem> items,
                      const IconPaintStyle& style, const IconPaintRect& band) override {
        IconPicture picture;
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return picture;
        const int iconSize = std::clamp(style.iconSize, 8, 512);
        const int lines = std::clamp(style.labelLines, 1, 10);
        if (iconSize != cachedSize_) {
            ClearCache();
            cachedSize_ = iconSize;
        }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("Sans 10");
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);

        for (const IconPaintItem& item : items) {
            if (item.icon.x >= width || item.icon.y >= height || item.label.x + item.label.width <= 0 ||
                item.label.y + item.label.height <= 0)
                continue;
            const int labelWidth = std::max(item.label.width, 8);
            pango_layout_set_width(layout, labelWidth * PANGO_SCALE);
            // A label that is not UTF-8 is still shown, its bad bytes replaced.
            gchar* text = g_utf8_make_valid(item.text.c_str(), static_cast<gssize>(item.text.size()));
            pango_layout_set_text(layout, text, -1);
            g_free(text);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            // A selected label shows more of itself (at most five lines: a 4,000-character
            // name would cover the screen).
            pango_layout_set_height(layout, item.selected ? -std::max(lines, 5) : -lines);
            int textWidth = 0, textHeight = 0;
            pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
            const double labelX = item.label.x + (labelWidth - textWidth) / 2.0;
            const double labelY = item.label.y;
            if (item.selected) {
                RoundedRect(cr, item.icon.x - 4, item.icon.y - 3, iconSize + 8, iconSize + 6, 4);
                RoundedRect(cr, labelX - 3, labelY - 1, textWidth + 6, textHeight + 2, 4);
                cairo_set_source_rgba(cr, 0.24, 0.48, 0.86, 0.6);
                cairo_fill(cr);
            }
            if (item.focused) {
                cairo_set_line_width(cr, 1);
                RoundedRect(cr, labelX - 3.5, labelY - 1.5, textWidth + 7, textHeight + 3, 4);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
                cairo_stroke(cr);
            }
            if (GdkPixbuf* pixbuf = Icon(item, iconSize)) {
                const int pw = gdk_pixbuf_get_width(pixbuf), ph = gdk_pixbuf_get_height(pixbuf);
                gdk_cairo_set_source_pixbuf(cr, pixbuf, item.icon.x + (iconSize - pw) / 2.0,
                                            item.icon.y + (iconSize - ph) / 2.0);
                cairo_paint(cr);
            } else {
                // No theme at all: a plain sheet still shows where the item is.
                RoundedRect(cr, item.icon.x + iconSize * 0.2, item.icon.y, iconSize * 0.6, iconSize, 3);
                cairo_set_source_rgba(cr, 0.93, 0.93, 0.93, 1);
                cairo_fill(cr);
            }
            // The shadow first, then the white text over it.
            cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
            cairo_move_to(cr, item.label.x + 1, labelY + 1);
            pango_cairo_show_layout(cr, layout);
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_move_to(cr, item.label.x, labelY);
            pango_cairo_show_layout(cr, layout);
        }
        if (band.width > 0 && band.height > 0) {
            cairo_rectangle(cr, band.x + 0.5, band.y + 0.5, band.width - 1, band.height - 1);
            cairo_set_source_rgba(cr, 0.35, 0.6, 0.95, 0.3);
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, 0.35, 0.6, 0.95, 0.9);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_flush(surface);

        // Cairo's ARGB32 is premultiplied, in native order (B, G, R, A in memory here); the
        // texture blends with straight alpha.
        picture.width = width;
        picture.height = height;
        picture.bgra.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
            uint8_t* out = picture.bgra.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
            for (int x = 0; x < width; ++x, out += 4) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                if (a == 0) continue;  // already zero
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (a != 255) {
                    r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                    g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                    b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
                }
                out[0] = static_cast<uint8_t>(b);
                out[1] = static_cast<uint8_t>(g);
                out[2] = static_cast<uint8_t>(r);
                out[3] = static_cast<uint8_t>(a);
            }
        }
        cairo_surface_destroy(surface);
        if (right >= 0) picture.used = {left, top, right - left + 1, bottom - top + 1};
        return picture;
    }

private:
    static void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
        cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
        cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
        cairo_close_path(cr);
    }

    // The item's picture: its own name (a path, or theme names separated by spaces, the most
    // specific first), else a generic folder or file; null when the theme has none of them.
    GdkPixbuf* Icon(const IconPaintItem& item, int size) {
        if (GdkPixbuf* p = Lookup(item.iconName, size)) return p;
        for (const std::string& name : item.iconFallbacks)
            if (GdkPixbuf* p = Lookup(name, size)) return p;
        return Lookup(item.isDirectory ? "folder" : "text-x-generic", size);
    }
    GdkPixbuf* Lookup(const std::string& name, int size) {
        if (name.empty()) return nullptr;
        auto found = cache_.find(name);
        if (found != cache_.end()) return found->second;
        if (cache_.size() >= kMaxCachedIcons) ClearCache();
        GdkPixbuf* pixbuf = nullptr;
        if (name[0] == '/') {
            struct stat st {};
            if (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxIconFileBytes)
                pixbuf = gdk_pixbuf_new_from_file_at_size(name.c_str(), size, size, nullptr);
        } else {
            std::istringstream names(name);
            for (std::string one; !pixbuf && names >> one;) {
                if (!g_utf8_validate(one.c_str(), -1, nullptr)) continue;
                pixbuf = gtk_icon_theme_load_icon(theme_, one.c_str(), size,
                                                  GTK_ICON_LOOKUP_FORCE_SIZE, nullptr);
            }
        }
        cache_[name] = pixbuf;
        return pixbuf;
    }
    void ClearCache() {
        for (auto& [name, pixbuf] : cache_)
            if (pixbuf) g_object_unref(pixbuf);
        cache_.clear();
    }

    GtkIconTheme* theme_ = nullptr;
    std::map<std::string, GdkPixbuf*> cache_;
    int cachedSize_ = 0;
};

}  // namespace

std::unique_ptr<IconPainter> CreateIconPainter() {
    return std::make_unique<GtkIconPainter>();
}

}  // namespace lumetra
