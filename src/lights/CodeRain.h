#pragma once
// The code rain of the matrix code light: a grid of cells, each holding a glyph number, a
// glow or fade counter and two marks, and per column a falling drop that writes glyphs (or
// blanks them again) as it falls. Plain arithmetic over one random source; the light turns
// the cells into sprites.

#include <cstdint>
#include <functional>
#include <vector>

namespace lumetra {

// How often drops start: an idle column starts one when rand % divisor is 0.
uint32_t SpawnDivisor(uint32_t speed);

// The most cells a rain has: the light raises its cell size until the grid fits (at
// 3840 × 2160 picture pixels, cell size 8 fits: 481 × 271 cells).
inline constexpr uint32_t kMaxRainCells = 1u << 17;  // 131,072

class CodeRain {
public:
    using RandomSource = std::function<int()>;  // 0 to 32767, as the C library's rand()

    enum StartMode : int { kAboveTheTop = 0, kInTheUpperHalf = 1, kEither = 2 };
    enum Class { kGlowing, kNormal, kFading };

    struct Column {
        int32_t remaining = 0;  // glyphs the drop still writes; ≤ 0: it writes blanks
        int32_t delay = 0;      // steps before the drop moves again
        int32_t head = -1;      // the row it writes next; −1: the column scrolls
    };

    CodeRain();

    // A new, empty rain of columns × rows cells over `glyphs` glyphs (at most 255), its
    // flicker cells scattered. The speed is taken into 1 … 100.
    void Build(uint32_t columns, uint32_t rows, uint32_t glyphs, uint32_t speed,
               uint32_t flickerCount, bool glitches, int startMode);

    // Scatters the flickering cells anew: flicker count − 1 of them (none for a count of 0 or
    // 1, at most one a cell).
    void ScatterFlicker();
    // Writes glyph g (0: a blank) at row r of column c; a row below 0 scrolls the column down
    // one row first and writes at the top.
    void Write(uint32_t c, int32_t r, uint32_t g);
    // One step: the drops move, glitches, new drops start, now and then the flicker moves.
    void Step();
    // Visits every cell that shows a glyph, in row order, then ages every cell: the counters
    // count towards 0 (a fading glyph is blanked when its counter reaches 0) and flickering
    // glyphs change.
    void VisitAndAge(const std::function<void(uint32_t c, uint32_t r, uint32_t glyph, Class)>& visit);

    uint32_t Columns() const { return columns_; }
    uint32_t Rows() const { return rows_; }
    uint32_t Glyphs() const { return glyphs_; }
    uint32_t Divisor() const { return divisor_; }
    uint32_t GlyphAt(uint32_t c, uint32_t r) const { return Cell(c, r) & 0xFF; }
    int Counter(uint32_t c, uint32_t r) const { return static_cast<int8_t>((Cell(c, r) >> 8) & 0xFF); }
    bool Changed(uint32_t c, uint32_t r) const { return Cell(c, r) & kChanged; }
    bool Flickers(uint32_t c, uint32_t r) const { return Cell(c, r) & kFlicker; }
    const Column& ColumnAt(uint32_t c) const { return drops_[c]; }
    Column& ColumnAt(uint32_t c) { return drops_[c]; }
    void SetCell(uint32_t c, uint32_t r, uint32_t glyph, int counter) {
        Cell(c, r) = glyph | (static_cast<uint32_t>(static_cast<uint8_t>(counter)) << 8);
    }

    RandomSource random;

private:
    static constexpr uint32_t kChanged = 1u << 16;
    static constexpr uint32_t kFlicker = 1u << 17;

    uint32_t& Cell(uint32_t c, uint32_t r) { return cells_[size_t{r} * columns_ + c]; }
    uint32_t Cell(uint32_t c, uint32_t r) const { return cells_[size_t{r} * columns_ + c]; }
    static void SetCounter(uint32_t& cell, int counter) {
        cell = (cell & ~0xFF00u) | (static_cast<uint32_t>(static_cast<uint8_t>(counter)) << 8);
    }
    uint32_t Rand() { return static_cast<uint32_t>(random()); }

    uint32_t columns_ = 0, rows_ = 0, glyphs_ = 2;
    uint32_t divisor_ = 45, flickerCount_ = 0;
    bool glitches_ = false;
    int startMode_ = kEither;
    std::vector<uint32_t> cells_;
    std::vector<Column> drops_;
};

}  // namespace lumetra
