// Text on Windows through GDI: the font mapper finds the installed face for the family name,
// weight and italic flag (LOGFONT heights mean what FontDescription's do: above 0 the cell,
// below 0 the em), and each line is drawn with ExtTextOutW into a memory bitmap, greyscale
// antialiased, whose green channel is the coverage. GDI's font linking takes characters the
// face lacks from the system's linked faces.
#include "platform/render/TextRaster.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace lumetra {

namespace {

// GDI objects are used from one thread at a time.
std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

std::string Narrow(const wchar_t* text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.pop_back();  // the terminating zero
    return out;
}

class GdiFont final : public TextFont {
public:
    ~GdiFont() override {
        if (dc_) {
            if (previous_) SelectObject(dc_, previous_);
            DeleteDC(dc_);
        }
        if (font_) DeleteObject(font_);
    }

    bool Open(const FontDescription& font, float scale) {
        LOGFONTW description = {};
        // Height: above 0 the cell, below 0 the em, as LOGFONT has it; 0 is a plain 16.
        const double height = font.height == 0 ? -16.0 : static_cast<double>(font.height);
        const double scaled = std::clamp(std::fabs(height * scale), 1.0, 4096.0);
        description.lfHeight = static_cast<LONG>(std::lround(height < 0 ? -scaled : scaled));
        description.lfWeight =
            static_cast<LONG>(std::clamp<uint32_t>(font.weight == 0 ? 400 : font.weight, 1, 1000));
        description.lfItalic = font.italic ? TRUE : FALSE;
        description.lfCharSet = DEFAULT_CHARSET;
        description.lfOutPrecision = OUT_TT_PRECIS;
        description.lfQuality = ANTIALIASED_QUALITY;  // greyscale: no colour fringes
        // No name: the system's sans face. A name is held to LOGFONT's 31 characters.
        const std::u16string face = font.face.empty() ? u"Arial" : font.face;
        const size_t length = std::min<size_t>(face.size(), LF_FACESIZE - 1);
        std::memcpy(description.lfFaceName, face.data(), length * sizeof(wchar_t));
        font_ = CreateFontIndirectW(&description);
        dc_ = CreateCompatibleDC(nullptr);
        if (!font_ || !dc_) return false;
        previous_ = SelectObject(dc_, font_);
        wchar_t family[LF_FACESIZE] = {};
        TEXTMETRICW metrics = {};
        if (!GetTextFaceW(dc_, LF_FACESIZE, family) || !GetTextMetricsW(dc_, &metrics)) return false;
        family_ = Narrow(family);
        path_ = FaceFile(family_, description.lfWeight >= FW_SEMIBOLD, font.italic);
        lineHeight_ = std::max<int>(1, metrics.tmHeight);
        return true;
    }

    const std::string& FacePath() const override { return path_; }
    const std::string& FaceFamily() const override { return family_; }
    int LineHeight() const override { return lineHeight_; }

    std::vector<uint8_t> Draw(std::u16string_view text, uint32_t width, uint32_t height,
                              uint32_t flags) override {
        std::lock_guard lock(Lock());
        std::vector<uint8_t> image(size_t{width} * height, 0);
        if (width == 0 || height == 0 || width > 16384 || height > 16384) return image;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = static_cast<LONG>(width);
        info.bmiHeader.biHeight = -static_cast<LONG>(height);  // rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits) return image;
        std::memset(bits, 0, size_t{width} * height * 4);
        HGDIOBJ previousBitmap = SelectObject(dc_, bitmap);
        SetTextColor(dc_, RGB(255, 255, 255));
        SetBkMode(dc_, TRANSPARENT);
        SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);

        // Lines break at line feeds only; carriage returns are not drawn.
        std::vector<std::wstring> lines(1);
        for (char16_t c : text) {
            if (c == u'\n') {
                lines.emplace_back();
            } else if (c != u'\r') {
                lines.back() += static_cast<wchar_t>(c);
            }
        }
        const int64_t top = FirstLineTop(lines.size(), lineHeight_, height, flags);
        const uint32_t horizontal = flags & 3;
        for (size_t l = 0; l < lines.size(); ++l) {
            const int64_t lineTop = top + static_cast<int64_t>(l) * lineHeight_;
            if (lineTop >= static_cast<int64_t>(height)) break;
            if (lineTop + lineHeight_ <= 0 || lines[l].empty()) continue;
            const std::wstring& line = lines[l];
            const int count = static_cast<int>(std::min<size_t>(line.size(), 1 << 20));
            SIZE extent = {};
            GetTextExtentPoint32W(dc_, line.c_str(), count, &extent);
            const int64_t left = horizontal == kTextCentre ? (static_cast<int64_t>(width) - extent.cx) / 2
                                 : horizontal == kTextRight ? static_cast<int64_t>(width) - extent.cx
                                                            : 0;
            if (left <= -(int64_t{1} << 30) || lineTop <= -(int64_t{1} << 30)) continue;
            ExtTextOutW(dc_, static_cast<int>(left), static_cast<int>(lineTop), 0, nullptr,
                        line.c_str(), static_cast<UINT>(count), nullptr);
        }
        GdiFlush();
        const auto* pixels = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; i < image.size(); ++i) image[i] = pixels[i * 4 + 1];  // green
        SelectObject(dc_, previousBitmap);
        DeleteObject(bitmap);
        return image;
    }

private:
    // The file of an installed face, from the system's font list (HKLM ...\Fonts, whose
    // value names are "Family [Style] (TrueType)"); the family itself when it is not there.
    static std::string FaceFile(const std::string& family, bool bold, bool italic) {
        std::string style = bold && italic ? " Bold Italic" : bold ? " Bold" : italic ? " Italic" : "";
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
                          0, KEY_READ, &key) != ERROR_SUCCESS) {
            return family + style;
        }
        std::string found;
        for (const std::string& name : {family + style + " (TrueType)", family + style + " (OpenType)"}) {
            const int wide = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
            std::wstring wname(static_cast<size_t>(std::max(wide, 1)), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wname.data(), wide);
            wchar_t file[MAX_PATH] = {};
            DWORD bytes = sizeof file - sizeof(wchar_t), type = 0;
            if (RegQueryValueExW(key, wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(file),
                                 &bytes) == ERROR_SUCCESS && type == REG_SZ) {
                found = Narrow(file);
                break;
            }
        }
        RegCloseKey(key);
        return found.empty() ? family + style : found;
    }

    HFONT font_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::string family_, path_;
    int lineHeight_ = 1;
};

}  // namespace

std::shared_ptr<TextFont> TextFont::Create(const FontDescription& font, float scale) {
    std::lock_guard lock(Lock());
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    auto text = std::make_shared<GdiFont>();
    if (!text->Open(font, scale)) return nullptr;
    return text;
}

}  // namespace lumetra
