#include "common/TerminalPictures.h"

#include <array>

#include "common/CellPictures.h"
#include "platform/Cp437.h"
#include "surfaces/BlockGlyphs.h"
#include "surfaces/SystemSurfaces.h"

namespace {

// The characters beyond U+FFFF have no code page 437 form.
std::array<int16_t, 0x10000> MakeFromUnicode()
{
    std::array<int16_t, 0x10000> table;
    table.fill(-1);
    // Forwards, so that the one code point two characters show (the space: 0 and 32) maps to 32.
    for (int32_t ch = 0; ch < 256; ++ch)
        table[Cp437ToUnicode[ch]] = static_cast<int16_t>(ch);
    return table;
}

// The block looks' characters outside code page 437, by the pattern and rows they draw;
// false for any other.
bool BlockPatternOf(char32_t code, uint32_t& pattern, int32_t& rows)
{
    for (const TBlockLook look : {TBlockLook::Quadrants, TBlockLook::Sextants, TBlockLook::Octants}) {
        const int32_t p = PatternOf(look, code);
        if (p >= 0) {
            pattern = static_cast<uint32_t>(p);
            rows = BlockRows(look);
            return true;
        }
    }
    return false;
}

bool operator==(const TScreenCell& a, const TScreenCell& b)
{
    return a.Code == b.Code && a.Fg == b.Fg && a.Bg == b.Bg;
}

}  // namespace

int32_t Cp437FromUnicode(char32_t code)
{
    static const std::array<int16_t, 0x10000> table = MakeFromUnicode();
    return code < table.size() ? table[code] : -1;
}

void TTerminalPicture::Paint(const TVtermScreen& screen, TSystemSurface& target)
{
    const int32_t width = screen.Columns() * Painter.CellWidth();
    const int32_t height = screen.Rows() * Painter.CellHeight();
    const size_t cells = static_cast<size_t>(screen.Columns()) * static_cast<size_t>(screen.Rows());
    if (target.Width != width || target.Height != height || Columns != screen.Columns() ||
        Shown.size() != cells) {
        target.SetSize(width, height);
        Columns = screen.Columns();
        // A code point no cell holds, so that every cell is drawn.
        Shown.assign(cells, TScreenCell{0xFFFFFFFF, 0, 0});
    }
    for (int32_t row = 0; row < screen.Rows(); ++row)
        for (int32_t column = 0; column < Columns; ++column) {
            const TScreenCell cell = screen.Cell(column, row);
            TScreenCell& shown =
                Shown[static_cast<size_t>(row) * static_cast<size_t>(Columns) + static_cast<size_t>(column)];
            if (cell == shown)
                continue;
            shown = cell;
            const int32_t cp437 = Cp437FromUnicode(cell.Code);
            uint32_t pattern = 0;
            int32_t rows = 0;
            if (cp437 < 0 && BlockPatternOf(cell.Code, pattern, rows))
                PaintBlockPattern(target, column, row, Painter.CellWidth(), Painter.CellHeight(), rows,
                                  pattern, cell.Fg, cell.Bg);
            else
                Painter.PaintCell(target, column, row, cp437, cell.Fg, cell.Bg);
        }
}
