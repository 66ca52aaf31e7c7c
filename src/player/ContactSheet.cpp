/*
 * Builds a contact sheet in three steps. Wants picks which frames of a run of known length to
 * keep. Add shrinks each kept frame with a box filter into thumbs_ until capacity_ is reached.
 * Compose lays the thumbnails out, in the order they were added, row by row on a black sheet with
 * 4-pixel gaps.
 */
#include "player/ContactSheet.h"

#include <algorithm>

namespace lumetra {

bool ContactSheet::Wants(unsigned index, unsigned total) const {
    // Runs no longer than the capacity keep every frame.
    if (total <= capacity_) return true;
    // A capacity of 0 or 1 keeps only the last frame.
    if (capacity_ < 2) return index + 1 == total;
    // Frame k of the sheet is frame round(k * (total - 1) / (capacity - 1)) of the run.
    for (unsigned k = 0; k < capacity_; ++k) {
        // The rounding term and the 64-bit product keep this exact on long runs. With total 10 and
        // capacity 4 this is (k*9+1)/3, which keeps frames 0, 3, 6 and 9.
        const unsigned wanted =
            static_cast<unsigned>((uint64_t{k} * (total - 1) + (capacity_ - 1) / 2) / (capacity_ - 1));
        if (wanted == index) return true;
    }
    return false;
}

void ContactSheet::Add(const Image& frame) {
    // Empty frames, and frames beyond the capacity, are dropped silently.
    if (frame.width == 0 || frame.height == 0 || thumbs_.size() >= capacity_) return;
    Image thumb;
    // A thumbnail is never wider than its frame, and its height keeps the aspect and is at least
    // 1. For example, 1920x1080 at 384 wide gives 216 rows.
    thumb.width = std::min(thumbWidth_, frame.width);
    thumb.height = std::max(1u, frame.height * thumb.width / frame.width);
    thumb.pixels.resize(size_t{thumb.width} * thumb.height * 4);
    // Box filter: each thumbnail pixel is the mean of the frame pixels it covers.
    for (unsigned y = 0; y < thumb.height; ++y) {
        // Each output row covers source rows y0 up to y1, and always at least one. From 1080 rows
        // to 216 that is 5 rows, so 25 pixels are averaged for each thumbnail pixel.
        const unsigned y0 = y * frame.height / thumb.height;
        const unsigned y1 = std::max(y0 + 1, (y + 1) * frame.height / thumb.height);
        for (unsigned x = 0; x < thumb.width; ++x) {
            const unsigned x0 = x * frame.width / thumb.width;
            const unsigned x1 = std::max(x0 + 1, (x + 1) * frame.width / thumb.width);
            uint32_t sum[4] = {0, 0, 0, 0};
            for (unsigned sy = y0; sy < y1; ++sy) {
                // Rows are stepped by the frame's pitch and columns by 4 bytes, so padding at the
                // end of each row is skipped.
                const uint8_t* row = frame.pixels.data() + size_t{sy} * frame.Pitch();
                for (unsigned sx = x0; sx < x1; ++sx) {
                    for (int c = 0; c < 4; ++c) sum[c] += row[sx * 4 + c];
                }
            }
            const uint32_t n = (y1 - y0) * (x1 - x0);
            uint8_t* out = &thumb.pixels[(size_t{y} * thumb.width + x) * 4];
            for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(sum[c] / n);
        }
    }
    thumbs_.push_back(std::move(thumb));
}

Image ContactSheet::Compose() const {
    Image sheet;
    // With no thumbnails the result is a default Image.
    if (thumbs_.empty()) return sheet;
    constexpr unsigned kGap = 4;
    // Every cell takes the first thumbnail's size, and a larger later thumbnail is clipped to it.
    const unsigned cellWidth = thumbs_[0].width, cellHeight = thumbs_[0].height;
    // Fewer thumbnails than columns narrow the sheet, and the row count rounds up. For example, 6
    // thumbnails in 4 columns give 2 rows and a width of 4*384+5*4 = 1556 pixels.
    const unsigned columns = std::min<unsigned>(columns_, static_cast<unsigned>(thumbs_.size()));
    const unsigned rows = static_cast<unsigned>((thumbs_.size() + columns - 1) / columns);
    sheet.width = columns * cellWidth + (columns + 1) * kGap;
    sheet.height = rows * cellHeight + (rows + 1) * kGap;
    sheet.pixels.assign(size_t{sheet.width} * sheet.height * 4, 0);
    for (size_t i = 3; i < sheet.pixels.size(); i += 4) sheet.pixels[i] = 0xFF;  // opaque black
    for (size_t i = 0; i < thumbs_.size(); ++i) {
        const Image& thumb = thumbs_[i];
        const unsigned left = kGap + static_cast<unsigned>(i % columns) * (cellWidth + kGap);
        const unsigned top = kGap + static_cast<unsigned>(i / columns) * (cellHeight + kGap);
        for (unsigned y = 0; y < std::min(thumb.height, cellHeight); ++y) {
            std::copy_n(&thumb.pixels[size_t{y} * thumb.width * 4],
                        std::min(thumb.width, cellWidth) * 4,
                        &sheet.pixels[(size_t{top + y} * sheet.width + left) * 4]);
        }
    }
    return sheet;
}

}  // namespace lumetra
