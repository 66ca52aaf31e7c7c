/*
 * Implements TextFont with FreeType and fontconfig. Create takes the shared lock and calls Open,
 * which asks fontconfig for a sorted list of matching faces, opens up to twelve scalable ones at
 * one pixel size, and takes the ascent and line height from the first. Draw later takes the same
 * lock, splits the text into lines and places each glyph from left to right. Glyph picks, for each
 * character, the first face that has it and caches that choice with its advance. Blit renders the
 * glyph and merges its coverage into the image. The font library is created once and shared by
 * every font.
 */
#include "platform/render/TextRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace lumetra {

namespace {

// Converts to UTF-8 for fontconfig's family name. A valid surrogate pair becomes one code point,
// e.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes. A lone
// surrogate becomes U+FFFD, which takes three.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The ++i consumes the low surrogate so it is not read again on the next pass.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Code points of UTF-16 text (a lone surrogate is U+FFFD).
std::vector<char32_t> CodePoints(std::u16string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        out.push_back(c);
    }
    return out;
}

// FreeType and fontconfig are used from one thread at a time.
std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

// Initialised on first call only; if FT_Init_FreeType fails, the null result is kept for good and
// Create returns null every time.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return FT_Library{nullptr};
        return l;
    }();
    return library;
}

class FreeTypeFont final : public TextFont {
public:
    struct Face {
        FT_Face face = nullptr;
        std::string path, family;
        FcCharSet* charset = nullptr;  // owned by the font set
    };

    ~FreeTypeFont() override {
        for (Face& f : faces_) {
            if (f.face) FT_Done_Face(f.face);
        }
        if (fonts_) FcFontSetDestroy(fonts_);
    }

    bool Open(const FontDescription& font, float scale) {
        // The system's configuration, loaded once and kept for the program's life.
        static FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) return false;
        FcPattern* pattern = FcPatternCreate();
        const std::string family = Utf8(font.face);
        if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // Stand-ins for families no installed face has.
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Liberation Sans"));
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
        // A weight of 0 means 400; the clamp keeps the value in the 1–1000 OpenType range before
        // it is converted to fontconfig's scale.
        const int weight = static_cast<int>(std::clamp<uint32_t>(font.weight == 0 ? 400 : font.weight, 1, 1000));
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // The configuration and default substitutions must run before sorting so that aliases and
        // defaults take part in the match.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // With trim set, fonts that add no new characters are dropped from the list. fonts_ owns
        // the patterns, so each Face's charset pointer is valid until the destructor frees the
        // set.
        fonts_ = FcFontSort(config, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
        if (!fonts_ || fonts_->nfont == 0) return false;
        // The first face that opens is the text's face; the others stand by for characters it
        // lacks (a few are enough: the sorted list puts the broad faces first).
        constexpr int kFaces = 12;
        for (int i = 0; i < fonts_->nfont && static_cast<int>(faces_.size()) < kFaces; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(fonts_->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            // The index selects a face within a collection file; when the pattern has none it
            // stays 0.
            FcPatternGetInteger(fonts_->fonts[i], FC_INDEX, 0, &index);
            Face f;
            f.path = reinterpret_cast<const char*>(file);
            FcChar8* name = nullptr;
            if (FcPatternGetString(fonts_->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch) {
                f.family = reinterpret_cast<const char*>(name);
            }
            FcPatternGetCharSet(fonts_->fonts[i], FC_CHARSET, 0, &f.charset);
            // Faces that fail to open or are not scalable are skipped, so faces_[0] is the first
            // usable face, not necessarily the first in the list.
            if (FT_New_Face(Library(), f.path.c_str(), index, &f.face) != 0) continue;
            if (!FT_IS_SCALABLE(f.face)) {
                FT_Done_Face(f.face);
                continue;
            }
            faces_.push_back(std::move(f));
        }
        if (faces_.empty()) return false;
        // Height: above 0 the cell (ascent + descent), below 0 the em; 0 is a plain 16.
        FT_Face main = faces_[0].face;
        // Example: for height 20 with ascender 1854, descender -434 and 2048 units, cell =
        // 2288/2048 ≈ 1.117 and em ≈ 17.9, rounded to 18 pixels. Height -20 gives an em of 20, and
        // height 0 gives 16.
        double em = font.height < 0 ? -static_cast<double>(font.height) : 16.0;
        if (font.height > 0) {
            const double cell = static_cast<double>(main->ascender - main->descender) / main->units_per_EM;
            em = font.height / (cell > 0 ? cell : 1.0);
        }
        em = std::clamp(em * scale, 1.0, 4096.0);
        // Every face gets the same size so that characters taken from fallback faces match the
        // main face.
        for (Face& f : faces_) FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(std::lround(em)));
        // Size metrics are 26.6 fixed point; the shift by 6 drops the fraction to give whole
        // pixels.
        ascent_ = static_cast<int>(main->size->metrics.ascender >> 6);
        lineHeight_ = std::max(1, static_cast<int>((main->size->metrics.ascender - main->size->metrics.descender) >> 6));
        return true;
    }

    const std::string& FacePath() const override { return faces_[0].path; }
    const std::string& FaceFamily() const override { return faces_[0].family; }
    int LineHeight() const override { return lineHeight_; }

    std::vector<uint8_t> Draw(std::u16string_view text, uint32_t width, uint32_t height,
                              uint32_t flags) override {
        // Glyph and Blit load glyphs into each face's single glyph slot, so the whole draw runs
        // under the lock.
        std::lock_guard lock(Lock());
        std::vector<uint8_t> image(size_t{width} * height, 0);
        if (width == 0 || height == 0) return image;
        const std::vector<char32_t> chars = CodePoints(text);
        // Lines: [begin, end) ranges of the characters.
        std::vector<std::pair<size_t, size_t>> lines;
        size_t begin = 0;
        // The loop runs up to and including chars.size() so the last line is always added: "a\n"
        // gives two lines, and empty text gives one empty line.
        for (size_t i = 0; i <= chars.size(); ++i) {
            if (i == chars.size() || chars[i] == U'\n') {
                lines.emplace_back(begin, i);
                begin = i + 1;
            }
        }
        const int64_t top = FirstLineTop(lines.size(), lineHeight_, height, flags);
        // Only the low two bits choose alignment; the value 3 matches neither centre nor right and
        // so falls back to left.
        const uint32_t horizontal = flags & 3;
        for (size_t l = 0; l < lines.size(); ++l) {
            const int64_t lineTop = top + static_cast<int64_t>(l) * lineHeight_;
            if (lineTop >= static_cast<int64_t>(height)) break;
            // Lines wholly above the box are skipped; the earlier break stops at the first line
            // starting below it.
            if (lineTop + lineHeight_ <= 0) continue;
            const auto [from, to] = lines[l];
            int64_t lineWidth = 0;
            // Line width is measured only for centre or right alignment; carriage returns add
            // nothing because their advance stays 0.
            if (horizontal != kTextLeft) {
                for (size_t i = from; i < to; ++i) lineWidth += Glyph(chars[i]).advance;
            }
            int64_t pen = horizontal == kTextCentre ? (static_cast<int64_t>(width) - lineWidth) / 2
                          : horizontal == kTextRight ? static_cast<int64_t>(width) - lineWidth
                                                     : 0;
            const int64_t baseline = lineTop + ascent_;
            // Drawing stops once the pen passes the right edge; a glyph whose advance ends at or
            // left of 0 is not rendered.
            for (size_t i = from; i < to && pen < static_cast<int64_t>(width); ++i) {
                if (chars[i] == U'\r') continue;
                const GlyphInfo& g = Glyph(chars[i]);
                if (pen + g.advance > 0) Blit(g, pen, baseline, image, width, height);
                pen += g.advance;
            }
        }
        return image;
    }

private:
    struct GlyphInfo {
        int face = 0;
        FT_UInt index = 0;
        int64_t advance = 0;
    };

    // Each character is resolved once. The cache also keeps the result for characters that failed
    // to load, with advance 0.
    const GlyphInfo& Glyph(char32_t c) {
        auto [it, fresh] = glyphs_.try_emplace(c);
        if (!fresh) return it->second;
        GlyphInfo& g = it->second;
        for (size_t f = 0; f < faces_.size(); ++f) {
            const FT_UInt index = FT_Get_Char_Index(faces_[f].face, c);
            if (index != 0) {
                g.face = static_cast<int>(f);
                g.index = index;
                break;
            }
        }
        // A character no face has keeps index 0 of the main face: its missing-glyph shape.
        if (c != U'\r' && FT_Load_Glyph(faces_[static_cast<size_t>(g.face)].face, g.index, FT_LOAD_DEFAULT) == 0) {
            g.advance = faces_[static_cast<size_t>(g.face)].face->glyph->advance.x >> 6;
        }
        return g;
    }

    void Blit(const GlyphInfo& g, int64_t pen, int64_t baseline, std::vector<uint8_t>& image,
              uint32_t width, uint32_t height) {
        FT_Face face = faces_[static_cast<size_t>(g.face)].face;
        // Renders again even though Glyph loaded the glyph, because other lookups may have
        // replaced the face's glyph slot in the meantime.
        if (FT_Load_Glyph(face, g.index, FT_LOAD_RENDER) != 0) return;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // Only 8-bit greyscale bitmaps are copied; other pixel modes leave the glyph undrawn.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
        // bitmap_left and bitmap_top place the bitmap relative to the pen and the baseline; rows
        // then run downward from y0.
        const int64_t x0 = pen + face->glyph->bitmap_left, y0 = baseline - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int64_t y = y0 + row;
            if (y < 0 || y >= static_cast<int64_t>(height)) continue;
            const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int64_t x = x0 + col;
                if (x < 0 || x >= static_cast<int64_t>(width)) continue;
                uint8_t& out = image[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
                // Taking the maximum lets overlapping glyphs merge without their coverage adding
                // past 255.
                out = std::max(out, src[col]);
            }
        }
    }

    FcFontSet* fonts_ = nullptr;
    std::vector<Face> faces_;
    std::unordered_map<char32_t, GlyphInfo> glyphs_;
    int ascent_ = 0, lineHeight_ = 1;
};

}  // namespace

// A scale that is zero, negative, NaN or infinite is replaced by 1. Null comes back when FreeType
// failed to start or Open found no usable face, so every font returned has a faces_[0] for
// FacePath and FaceFamily.
std::shared_ptr<TextFont> TextFont::Create(const FontDescription& font, float scale) {
    std::lock_guard lock(Lock());
    if (!Library()) return nullptr;
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    auto text = std::make_shared<FreeTypeFont>();
    if (!text->Open(font, scale)) return nullptr;
    return text;
}

}  // namespace lumetra
