#include "common/VtermScreen.h"

#include <vterm.h>

#include <algorithm>
#include <cstdio>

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

uint32_t RgbOf(const VTermScreen* screen, VTermColor c)
{
    vterm_screen_convert_color_to_rgb(screen, &c);
    return uint32_t{c.rgb.red} << 16 | uint32_t{c.rgb.green} << 8 | c.rgb.blue;
}

}  // namespace

TVtermScreen::TVtermScreen(int32_t columns, int32_t rows)
    : Term(vterm_new(std::max(rows, 1), std::max(columns, 1))),
      Screen(vterm_obtain_screen(Term)),
      Cols(std::max(columns, 1)),
      RowCount(std::max(rows, 1))
{
    vterm_set_utf8(Term, 1);
    const VTermColor fg = Rgb(DefaultFg), bg = Rgb(DefaultBg);
    vterm_state_set_default_colors(vterm_obtain_state(Term), &fg, &bg);
    vterm_screen_reset(Screen, 1);
}

TVtermScreen::~TVtermScreen() { vterm_free(Term); }

void TVtermScreen::Write(std::string_view bytes) { vterm_input_write(Term, bytes.data(), bytes.size()); }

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

std::string FirstDifference(const TVtermScreen& screen, const TCharCell* cells, int32_t columns, int32_t rows,
                            int32_t stride)
{
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x) {
            const TCharCell& want =
                cells[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)];
            const TScreenCell got = screen.Cell(x, y);
            const char32_t code = Cp437ToUnicode[want.Char];
            const uint32_t fg = ConsolePalette[want.Attr & 15], bg = ConsolePalette[(want.Attr >> 4) & 15];
            // The foreground of a blank shows nowhere.
            if (got.Code == code && got.Bg == bg && (got.Fg == fg || code == U' '))
                continue;
            char text[160];
            std::snprintf(text, sizeof text, "%d,%d: screen U+%04X %06X on %06X, cells U+%04X %06X on %06X",
                          x, y, static_cast<unsigned>(got.Code), got.Fg, got.Bg, static_cast<unsigned>(code),
                          fg, bg);
            return text;
        }
    return {};
}
