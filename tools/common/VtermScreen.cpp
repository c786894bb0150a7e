/*
 * Feeds bytes to libvterm and reads its screen back as characters with plain RGB colours, then
 * holds those cells against what was meant to be shown. TVtermScreen owns the terminal, and its
 * contents come out through Cell, which resolves palette, default and reversed colours. The two
 * whole-cell checks turn their source into a TMeant per cell and share Compare, while the
 * sub-pixel check walks the grid itself. Each check stops at its first mismatch and returns a
 * description of it.
 */
#include "common/VtermScreen.h"

#include <vterm.h>

#include <algorithm>
#include <cstdio>

#include "platform/CellGrid.h"
#include "platform/ColourPalettes.h"
#include "platform/ConsoleCells.h"
#include "platform/Cp437.h"

namespace {

constexpr uint32_t DefaultFg = 0xC0C0C0;
constexpr uint32_t DefaultBg = 0x000000;

VTermColor Rgb(uint32_t rgb)
{
    VTermColor c;
    vterm_color_rgb(&c, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                    static_cast<uint8_t>(rgb));
    return c;
}

// libvterm's own greys of the 256 palette differ from xterm's, which terminals share.
uint32_t RgbOf(const VTermScreen* screen, VTermColor c)
{
    // Indexes below 16 and the default colours go through libvterm, which knows the values set in
    // the constructor.
    if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx >= 16)
        return Palette256Colour(c.indexed.idx);
    vterm_screen_convert_color_to_rgb(screen, &c);
    return uint32_t{c.rgb.red} << 16 | uint32_t{c.rgb.green} << 8 | c.rgb.blue;
}

}  // namespace

// Sizes below 1 are raised to 1. Term must be initialised before Screen, which is obtained from it
// and freed with it.
TVtermScreen::TVtermScreen(int32_t columns, int32_t rows)
    : Term(vterm_new(std::max(rows, 1), std::max(columns, 1))),
      Screen(vterm_obtain_screen(Term)),
      Cols(std::max(columns, 1)),
      RowCount(std::max(rows, 1))
{
    vterm_set_utf8(Term, 1);
    const VTermColor fg = Rgb(DefaultFg), bg = Rgb(DefaultBg);
    VTermState* state = vterm_obtain_state(Term);
    vterm_state_set_default_colors(state, &fg, &bg);
    // The 16 colours as the show matches its 16-colour output to them.
    for (int index = 0; index < 16; ++index) {
        VTermColor c = Rgb(Sgr16Colours[index]);
        vterm_state_set_palette_color(state, index, &c);
    }
    // The hard reset readies the screen for use, so it comes after the colours are set and before
    // the first Write.
    vterm_screen_reset(Screen, 1);
}

TVtermScreen::~TVtermScreen() { vterm_free(Term); }

// libvterm keeps its parser state between calls, so an escape sequence may be split over two
// writes.
void TVtermScreen::Write(std::string_view bytes) { vterm_input_write(Term, bytes.data(), bytes.size()); }

// Cols and RowCount change together with libvterm's size, because Cell checks its bounds against
// them.
void TVtermScreen::Resize(int32_t columns, int32_t rows)
{
    Cols = std::max(columns, 1);
    RowCount = std::max(rows, 1);
    vterm_set_size(Term, RowCount, Cols);
}

TScreenCell TVtermScreen::Cell(int32_t column, int32_t row) const
{
    VTermScreenCell cell;
    if (column < 0 || column >= Cols || row < 0 || row >= RowCount ||
        vterm_screen_get_cell(Screen, VTermPos{row, column}, &cell) == 0)
        return {U' ', DefaultFg, DefaultBg};
    const uint32_t fg = RgbOf(Screen, cell.fg), bg = RgbOf(Screen, cell.bg);
    const char32_t code = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    return cell.attrs.reverse ? TScreenCell{code, bg, fg} : TScreenCell{code, fg, bg};
}

namespace {

// What a cell is meant to show; a colour of -1 does not show.
struct TMeant {
    char32_t Code;
    int64_t Fg;
    int64_t Bg;
};

// The colours are 64-bit so that -1 stays apart from every 32-bit colour. The attribute's low four
// bits pick the foreground and the high four the background: 0x1F gives entry 15 on entry 1.
TMeant MeantCell(const TCharCell& cell)
{
    const uint8_t c = cell.Char;
    const bool blank = c == 0 || c == 32 || c == 255;
    return {Cp437ToUnicode[c], blank ? -1 : int64_t{ConsolePalette[cell.Attr & 15]},
            c == 219 ? -1 : int64_t{ConsolePalette[(cell.Attr >> 4) & 15]}};
}

// The alpha byte is dropped first, so 0xFF102030 and 0x00102030 count as the same colour and give
// a blank.
TMeant MeantBlock(uint32_t upper, uint32_t lower)
{
    upper &= 0xFFFFFF;
    lower &= 0xFFFFFF;
    return upper == lower ? TMeant{U' ', -1, upper} : TMeant{Cp437ToUnicode[223], upper, lower};
}

// Every cell of the screen against what `meant` says for the cells inside the grid.
template <typename Meant>
std::string Compare(const TVtermScreen& screen, const TCellGrid& grid, Meant meant)
{
    // The walk covers the whole screen, not just the grid, so stray output around the grid is
    // found too.
    for (int32_t y = 0; y < screen.Rows(); ++y)
        for (int32_t x = 0; x < screen.Columns(); ++x) {
            const int32_t gx = x - grid.Left, gy = y - grid.Top;
            const bool inside = gx >= 0 && gy >= 0 && gx < grid.Columns && gy < grid.Rows;
            const TMeant want = inside ? meant(gx, gy) : TMeant{U' ', -1, 0};
            const TScreenCell got = screen.Cell(x, y);
            if (got.Code == want.Code && (want.Fg < 0 || got.Fg == want.Fg) &&
                (want.Bg < 0 || got.Bg == want.Bg))
                continue;
            char text[160];
            // The position is the screen's, not the grid's. A meant colour of -1 is printed as
            // FFFFFF by the mask.
            std::snprintf(text, sizeof text,
                          "%d,%d: screen U+%04X %06X on %06X, meant U+%04X %06llX on %06llX", x, y,
                          static_cast<unsigned>(got.Code), got.Fg, got.Bg, static_cast<unsigned>(want.Code),
                          static_cast<unsigned long long>(want.Fg & 0xFFFFFF),
                          static_cast<unsigned long long>(want.Bg & 0xFFFFFF));
            return text;
        }
    return {};
}

// Row-major index, widened before multiplying so that large grids do not overflow 32 bits: column
// 2 of row 1 in 80 columns is 82.
size_t At(int32_t x, int32_t y, int32_t columns)
{
    return static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x);
}

}  // namespace

std::string FirstDifference(const TVtermScreen& screen, const TCharCell* cells, const TCellGrid& grid)
{
    return Compare(screen, grid,
                   [&](int32_t x, int32_t y) { return MeantCell(cells[At(x, y, grid.Columns)]); });
}

std::string FirstBlocksDifference(const TVtermScreen& screen, const uint32_t* pixels, const TCellGrid& grid)
{
    // Each cell covers two pixel rows: cell row 3 reads pixel rows 6 and 7.
    return Compare(screen, grid, [&](int32_t x, int32_t y) {
        return MeantBlock(pixels[At(x, 2 * y, grid.Columns)], pixels[At(x, 2 * y + 1, grid.Columns)]);
    });
}

std::string FirstSubPixelDifference(const TVtermScreen& screen, TBlockLook look, const uint32_t* subPixels,
                                    const TCellGrid& grid)
{
    const int32_t rows = BlockRows(look);
    const size_t width = static_cast<size_t>(BlockColumns * grid.Columns);
    for (int32_t y = 0; y < grid.Rows; ++y)
        for (int32_t x = 0; x < grid.Columns; ++x) {
            const TScreenCell cell = screen.Cell(grid.Left + x, grid.Top + y);
            // A negative pattern marks a character outside the look; it fails at the cell's first
            // sub-pixel, even where the colours happen to agree.
            const int32_t pattern = PatternOf(look, cell.Code);
            for (int32_t sy = 0; sy < rows; ++sy)
                for (int32_t sx = 0; sx < BlockColumns; ++sx) {
                    const uint32_t meant = subPixels[static_cast<size_t>(y * rows + sy) * width +
                                                     static_cast<size_t>(x * BlockColumns + sx)] &
                                           0xFFFFFF;
                    // Bit 0 is the top left sub-pixel, and the bits run along each row, then down.
                    // Pattern 0 is all background.
                    const bool ink = pattern > 0 && (pattern >> (BlockColumns * sy + sx) & 1) != 0;
                    const uint32_t shown = ink ? cell.Fg : cell.Bg;
                    if (pattern >= 0 && shown == meant)
                        continue;
                    char text[128];
                    std::snprintf(text, sizeof text,
                                  "%d,%d sub-pixel %d,%d: screen U+%04X shows %06X, meant %06X", x, y, sx, sy,
                                  static_cast<unsigned>(cell.Code), shown, meant);
                    return text;
                }
        }
    return {};
}
