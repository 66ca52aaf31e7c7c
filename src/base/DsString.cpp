/*
 * Converts text between UTF-8 and UTF-16 by decoding each sequence to one code point and
 * re-encoding it with AppendUtf16 or AppendUtf8. Bad input never stops a conversion: a malformed
 * UTF-8 byte or an unpaired surrogate becomes U+FFFD, and decoding carries on. IsWellFormedUtf16
 * uses the same surrogate pairing as Utf16ToUtf8, so text it accepts converts with no
 * replacements.
 */
#include "base/DsString.h"

#include <cstdint>

namespace lumetra {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// From 0x10000 up, the value minus 0x10000 is split into a pair, high 10 bits in the first unit
// and low 10 in the second; e.g. U+1F600 gives 0xF600, so 0xD83D then 0xDE00.
void AppendUtf16(ds_string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// One to four bytes by range: the lead byte holds the length marker and the top bits, and each
// continuation byte holds 6 bits; e.g. U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

ds_string Utf8ToUtf16(std::string_view in) {
    ds_string out;
    // Each output unit uses at least one input byte, so the output never exceeds this size.
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<uint8_t>(in[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        // The lead byte fixes how many continuation bytes follow and the smallest value that
        // length may encode, so overlong forms can be caught below.
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, minimum = 0x10000;
        } else {
            // A stray continuation byte or a lead byte from 0xF8 up gives one replacement and
            // starts again at the next byte.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // ok starts false when the sequence would run past the end of the input.
        bool ok = i + static_cast<size_t>(extra) < in.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<uint8_t>(in[i + k]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
            } else {
                cp = (cp << 6) | (b & 0x3F);
            }
        }
        // A bad sequence gives one U+FFFD and moves on by one byte only, so the bytes after it are
        // decoded anew; e.g. C0 AF decodes to 0x2F, below 0x80, and then AF alone fails, giving
        // two replacements.
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += 1 + extra;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        // A high surrogate directly followed by a low one combines into one code point and
        // consumes both units.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

bool IsWellFormedUtf16(std::u16string_view in) {
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t u = in[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate must be followed at once by a low one, which is then skipped; a low
            // one reached any other way stands alone.
            if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace lumetra
