/*
 * Runs a falling-glyph rain on a grid of packed 32-bit cells. The low byte holds the glyph (0 is
 * empty), the next byte a signed counter, and separate bits mark flicker and change. Build sizes
 * and clears the grid. Step moves each column's drop and starts new ones. VisitAndAge reports
 * every non-empty cell with its class and then ages the counters. Build must come before the other
 * calls.
 */
#include "lights/CodeRain.h"

#include <algorithm>

#include "base/Random.h"

namespace lumetra {

// Each idle column starts a drop with chance 1 in the result per step. Speed 0 clamps to 1 and
// gives 85, 50 gives 7, 64 still gives 5, and 90 or more gives 1.
uint32_t SpawnDivisor(uint32_t s) {
    s = std::clamp(s, 1u, 100u);
    if (s < 10) return 85;
    if (s < 15) return 60;
    if (s < 20) return 45;
    if (s < 25) return 25;
    if (s < 30) return 20;
    if (s < 35) return 15;
    if (s < 45) return 10;
    if (s < 50) return 8;
    if (s < 55) return 7;
    if (s <= 64) return 5;
    if (s < 80) return 3;
    if (s < 90) return 2;
    return 1;
}

CodeRain::CodeRain() : random(ds_rand) {}

void CodeRain::Build(uint32_t columns, uint32_t rows, uint32_t glyphs, uint32_t speed,
                     uint32_t flickerCount, bool glitches, int startMode) {
    columns_ = std::max(columns, 1u);
    rows_ = std::max(rows, 1u);
    // The product is formed in 64 bits; above kMaxRainCells, rows are cut to fit but never below
    // one.
    if (uint64_t{columns_} * rows_ > kMaxRainCells) rows_ = std::max(kMaxRainCells / columns_, 1u);
    glyphs_ = std::clamp(glyphs, 1u, 255u);
    divisor_ = SpawnDivisor(speed);
    flickerCount_ = flickerCount;
    glitches_ = glitches;
    startMode_ = startMode;
    cells_.assign(size_t{columns_} * rows_, 0);
    drops_.assign(columns_, Column{});
    ScatterFlicker();
}

void CodeRain::ScatterFlicker() {
    for (uint32_t& cell : cells_) cell &= ~kFlicker;
    if (flickerCount_ <= 1) return;
    // Marks flickerCount − 1 random cells, capped at the cell count; repeats can hit the same
    // cell, so fewer may end up marked.
    const uint64_t count = std::min<uint64_t>(flickerCount_ - 1, cells_.size());
    for (uint64_t k = 0; k < count; ++k) {
        const uint32_t c = Rand() % columns_;
        const uint32_t r = Rand() % rows_;
        Cell(c, r) |= kFlicker;
    }
}

void CodeRain::Write(uint32_t c, int32_t r, uint32_t g) {
    if (c >= columns_ || r >= static_cast<int32_t>(rows_)) return;
    if (r < 0) {
        // A head above the grid scrolls the whole column down one row first. Glyph and counter
        // move, each cell keeps its own flicker bit, and the bottom row's content drops off.
        for (uint32_t row = rows_ - 1; row > 0; --row) {
            uint32_t& cell = Cell(c, row);
            const uint32_t above = Cell(c, row - 1);
            const bool trailEnd = (cell & 0xFF) != 0 && (above & 0xFF) == 0;
            cell = (cell & kFlicker) | (above & 0xFFFF);
            if (trailEnd) SetCounter(cell, -1);  // where the drop's tail passed
            cell |= kChanged;
        }
    }
    uint32_t& target = Cell(c, r < 0 ? 0 : static_cast<uint32_t>(r));
    target = (target & ~0xFFu) | (g & 0xFF) | kChanged;
    // A glyph written at the top of a scrolled column starts at counter 0; one written at the
    // head's own row glows for 1 or 2 visits.
    if (g != 0) SetCounter(target, r < 0 ? 0 : static_cast<int>(Rand() % 2 + 1));
}

void CodeRain::Step() {
    if (cells_.empty()) return;
    const auto rows = static_cast<int32_t>(rows_);
    for (uint32_t c = 0; c < columns_; ++c) {
        Column& drop = drops_[c];
        if (drop.delay > 0) {
            --drop.delay;
        } else {
            if (drop.remaining <= 0) {
                Write(c, drop.head, 0);
            } else {
                Write(c, drop.head, Rand() % glyphs_ + 1);
                --drop.remaining;
            }
            // A head at −1 stays there, so a drop entering from above keeps scrolling its column.
            // An inside head moves down past the last row, where Write ignores it.
            if (drop.head != -1 && drop.head < rows) ++drop.head;
        }
        if (Rand() % 10 == 0) drop.delay = static_cast<int32_t>(Rand() % 5 + Rand() % 5);
    }
    if (glitches_) {
        const uint32_t spread = std::max((columns_ / 2) * 10, 1u);
        // With 20 columns, spread is 100 and n runs from −1 to 8; only steady glyphs (counter 0)
        // are made to glow.
        const int32_t n = static_cast<int32_t>((Rand() % spread) / 10) - 1;
        for (int32_t k = 0; k < n; ++k) {
            const uint32_t c = Rand() % columns_;
            const uint32_t r = Rand() % rows_;
            uint32_t& cell = Cell(c, r);
            if ((cell & 0xFF) != 0 && (cell & 0xFF00) == 0) {
                SetCounter(cell, static_cast<int>(Rand() % 20));
                cell |= kChanged;
            }
        }
    }
    for (uint32_t c = 0; c < columns_; ++c) {
        Column& drop = drops_[c];
        if (drop.remaining > 0 || Rand() % divisor_ != 0) continue;
        drop.remaining = static_cast<int32_t>(Rand() % rows_ + 3);
        drop.delay = static_cast<int32_t>(Rand() % 5 + Rand() % 5);
        if (Rand() % 4 != 0) drop.remaining = 0;  // three drops in four erase
        const bool inside = startMode_ == kInTheUpperHalf || (startMode_ == kEither && (Rand() & 1));
        drop.head = inside ? static_cast<int32_t>(Rand() % std::max(rows_ / 2, 1u)) : -1;
    }
    if (Rand() % 500 == 0) ScatterFlicker();
}

void CodeRain::VisitAndAge(
    const std::function<void(uint32_t, uint32_t, uint32_t, Class)>& visit) {
    for (uint32_t r = 0; r < rows_; ++r) {
        for (uint32_t c = 0; c < columns_; ++c) {
            uint32_t& cell = Cell(c, r);
            const uint32_t glyph = cell & 0xFF;
            const int counter = static_cast<int8_t>((cell >> 8) & 0xFF);
            if (glyph != 0) {
                // Classified before aging, so the counter is seen as it stood. A counter of −1
                // shows as fading once more, then clears the glyph.
                const Class kind = counter > 0 || (cell & kFlicker) ? kGlowing
                                   : counter == 0                   ? kNormal
                                                                    : kFading;
                visit(c, r, glyph, kind);
            }
            cell &= ~kChanged;
            if (counter > 0) {
                SetCounter(cell, counter - 1);
                cell |= kChanged;
            } else if (counter < 0) {
                SetCounter(cell, counter + 1);
                if (counter == -1) cell &= ~0xFFu;
                cell |= kChanged;
            }
            if ((cell & kFlicker) && (cell & 0xFF) != 0) {
                cell = (cell & ~0xFFu) | (Rand() % glyphs_);
            }
        }
    }
}

}  // namespace lumetra
