#include "platform/ScreenEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/ColourPalettes.h"
#include "platform/ConsoleCells.h"
#include "platform/Counters.h"
#include "platform/Cp437.h"
#include "platform/TerminalSequences.h"

// A cell read as one 32-bit word has its character in the low byte and its attribute on top.
static_assert(std::endian::native == std::endian::little && sizeof(TCharCell) == 4);

namespace {

// No 24-bit colour has these bits set: the pen's colour before any cell set it.
constexpr uint32_t UnknownColour = 0xFFFFFFFF;
// A repainted frame starts on a cleared screen in plain text's colours; a notice also at the
// top-left corner, after the cursor is saved.
constexpr std::string_view RepaintStart = Vt::Join<Vt::ResetColours, Vt::ClearScreen>;
constexpr std::string_view NoticeStart =
    Vt::Join<Vt::SaveCursor, Vt::ResetColours, Vt::ClearScreen, Vt::CursorHome>;
// The upper-half block in code page 437.
constexpr uint8_t UpperHalfBlock = 223;
// Worst case per cell: cursor address, both colours, a 3-byte character, the unchanged cells
// resent instead of a step over them.
constexpr size_t CellBytes = 64;
// Worst case per margin row: two addresses around the spaces.
constexpr size_t MarginRowBytes = 24;
// A frame's own sequences, and the slack the fixed-size copies write past the end.
constexpr size_t FrameBytes = 256;
// The longest UTF-8 character a notice may hold.
constexpr size_t NoticeCharBytes = 4;

// What one cell shows: its character and its two colours as the depth's codes. A blank shows
// no foreground and a full block no background: the colour the pen has there does, and
// changing it would only cost bytes.
struct TCellStyle {
    uint32_t Fg;
    uint32_t Bg;
    TUtf8Char Glyph;
    bool FgShows;
    bool BgShows;
};

constexpr bool ForegroundShows(uint8_t c) { return c != 0 && c != 32 && c != 255; }
constexpr bool BackgroundShows(uint8_t c) { return c != 219; }

constexpr char32_t Space = U' ';
constexpr char32_t FullBlock = U'\u2588';

TCellStyle TableStyle(uint8_t c, uint32_t fg, uint32_t bg)
{
    return {fg, bg, Cp437Utf8[c], ForegroundShows(c), BackgroundShows(c)};
}

TUtf8Char Utf8Of(char32_t c)
{
    TUtf8Char r{};
    if (c < 0x80) {
        r.Bytes[0] = static_cast<char>(c);
        r.Length = 1;
    } else if (c < 0x800) {
        r.Bytes[0] = static_cast<char>(0xC0 | c >> 6);
        r.Bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        r.Length = 2;
    } else if (c < 0x10000) {
        r.Bytes[0] = static_cast<char>(0xE0 | c >> 12);
        r.Bytes[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        r.Bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        r.Length = 3;
    } else {
        r.Bytes[0] = static_cast<char>(0xF0 | c >> 18);
        r.Bytes[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        r.Bytes[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        r.Bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        r.Length = 4;
    }
    return r;
}

// A console cell per word; only the character and the attribute's low byte show (char in bits
// 0-7, the unused byte in 8-15, the attribute in 16-31).
struct TTableLook {
    static constexpr int32_t WordsPerCell = 1;
    static TCellStyle Read(const uint32_t* row, int32_t x, int32_t, const TColourCodes& codes)
    {
        const uint32_t w = row[x];
        return TableStyle(static_cast<uint8_t>(w), codes.TableFore[w >> 16 & 15],
                          codes.TableBack[w >> 20 & 15]);
    }
    // The bits of a cell that show: character 0 is a blank like 32, and a colour that does
    // not show does not count.
    static uint32_t Shown(uint32_t w)
    {
        const auto c = static_cast<uint8_t>(w);
        w = c == 0 ? (w & 0x00FF0000) | 32 : w & 0x00FF00FF;
        if (!ForegroundShows(c))
            w &= ~0x000F0000u;
        if (!BackgroundShows(c))
            w &= ~0x00F00000u;
        return w;
    }
    static bool Same(const uint32_t* a, const uint32_t* b, int32_t x, int32_t)
    {
        return Shown(a[x]) == Shown(b[x]);
    }
    static void Copy(uint32_t* to, const uint32_t* from, int32_t x, int32_t) { to[x] = from[x]; }
    static bool RowSame(const uint32_t* a, const uint32_t* b, int32_t visible, int32_t)
    {
        return std::memcmp(a, b, sizeof(uint32_t) * static_cast<size_t>(visible)) == 0;
    }
};

// Two pixel rows per cell row, the upper one first; alpha does not show.
struct TBlocksLook {
    static constexpr int32_t WordsPerCell = 2;
    static TCellStyle Read(const uint32_t* row, int32_t x, int32_t columns, const TColourCodes& codes)
    {
        // Two halves alike in the depth are a blank on that colour, which needs no foreground.
        const uint32_t upper = codes.Fore(row[x] & 0xFFFFFF);
        const uint32_t lower = codes.Back(row[columns + x] & 0xFFFFFF);
        return TableStyle(upper == lower ? uint8_t{32} : UpperHalfBlock, upper, lower);
    }
    static bool Same(const uint32_t* a, const uint32_t* b, int32_t x, int32_t columns)
    {
        return (((a[x] ^ b[x]) | (a[columns + x] ^ b[columns + x])) & 0xFFFFFF) == 0;
    }
    static void Copy(uint32_t* to, const uint32_t* from, int32_t x, int32_t columns)
    {
        to[x] = from[x];
        to[columns + x] = from[columns + x];
    }
    static bool RowSame(const uint32_t* a, const uint32_t* b, int32_t visible, int32_t columns)
    {
        const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(visible);
        return std::memcmp(a, b, bytes) == 0 && std::memcmp(a + columns, b + columns, bytes) == 0;
    }
};

// The sub-pixel looks' cells, already in the depth's codes: character, foreground, background.
struct TCellsLook {
    static constexpr int32_t WordsPerCell = 3;
    static TCellStyle Read(const uint32_t* row, int32_t x, int32_t, const TColourCodes&)
    {
        const uint32_t* w = row + 3 * x;
        return {w[1], w[2], Utf8Of(w[0]), w[0] != Space, w[0] != FullBlock};
    }
    static bool Same(const uint32_t* a, const uint32_t* b, int32_t x, int32_t)
    {
        return std::memcmp(a + 3 * x, b + 3 * x, 3 * sizeof(uint32_t)) == 0;
    }
    static void Copy(uint32_t* to, const uint32_t* from, int32_t x, int32_t)
    {
        std::memcpy(to + 3 * x, from + 3 * x, 3 * sizeof(uint32_t));
    }
    static bool RowSame(const uint32_t* a, const uint32_t* b, int32_t visible, int32_t)
    {
        return std::memcmp(a, b, 3 * sizeof(uint32_t) * static_cast<size_t>(visible)) == 0;
    }
};

// Decimal digits of 0-255 padded to four bytes, so that a colour channel is one fixed copy.
struct TDecimal {
    char Digits[4];
    uint8_t Length;
};

constexpr std::array<TDecimal, 256> MakeDecimals()
{
    std::array<TDecimal, 256> t{};
    for (uint32_t v = 0; v < 256; ++v) {
        TDecimal& d = t[v];
        if (v >= 100)
            d.Digits[d.Length++] = static_cast<char>('0' + v / 100);
        if (v >= 10)
            d.Digits[d.Length++] = static_cast<char>('0' + v / 10 % 10);
        d.Digits[d.Length++] = static_cast<char>('0' + v % 10);
    }
    return t;
}

constexpr std::array<TDecimal, 256> Decimals = MakeDecimals();

inline char* PutText(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

constexpr uint32_t DigitCount(uint32_t value)
{
    return value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

inline char* PutNumber(char* out, uint32_t value)
{
    const uint32_t n = DigitCount(value);
    for (uint32_t i = n; i-- > 0; value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return out + n;
}

// "r;g;b" of a colour 0xRRGGBB.
inline char* PutRgb(char* out, uint32_t rgb)
{
    for (const uint32_t shift : {16u, 8u, 0u}) {
        const TDecimal& d = Decimals[rgb >> shift & 0xFF];
        std::memcpy(out, d.Digits, sizeof d.Digits);
        out += d.Length;
        *out++ = ';';
    }
    return out - 1;
}

inline char* PutGlyph(char* out, const TUtf8Char& u)
{
    std::memcpy(out, u.Bytes, 4);
    return out + u.Length;
}

// One colour's SGR parameters in the depth: "38;2;r;g;b", "38;5;n" or "3n"/"9n" for a
// foreground, the same with 48, 4n, 10n for a background.
inline char* PutColour(char* out, TColourDepth depth, bool back, uint32_t code)
{
    switch (depth) {
    case TColourDepth::Direct:
        return PutRgb(PutText(out, back ? Vt::BackgroundRgb : Vt::ForegroundRgb), code);
    case TColourDepth::Colours256:
        return PutNumber(PutText(out, back ? Vt::BackgroundIndexed : Vt::ForegroundIndexed), code);
    case TColourDepth::Colours16:
        break;
    }
    const uint32_t base = code < 8 ? (back ? 40 : 30) : (back ? 100 : 90);
    return PutNumber(out, base + (code & 7));
}

// Spaces in the current colours.
inline char* PutSpaces(char* out, int32_t count)
{
    std::memset(out, ' ', static_cast<size_t>(count));
    return out + count;
}

// Cursor to the terminal cell (column, row), both from 0.
inline char* PutAddress(char* out, int32_t column, int32_t row)
{
    out = PutText(out, Vt::Csi);
    out = PutNumber(out, static_cast<uint32_t>(row + 1));
    if (column > 0) {
        *out++ = ';';
        out = PutNumber(out, static_cast<uint32_t>(column + 1));
    }
    *out++ = 'H';
    return out;
}

}  // namespace

// Where the terminal's cursor is (-1: not known) and the colours text is drawn in.
struct TScreenEncoder::TPen {
    explicit TPen(TColourDepth depth) : Depth(depth) {}

    TColourDepth Depth;
    int32_t Column = -1;
    int32_t Row = -1;
    uint32_t Fg = UnknownColour;
    uint32_t Bg = UnknownColour;

    // Whether the cell looks the same drawn in the pen's colours.
    bool Fits(const TCellStyle& c) const { return (c.Fg == Fg || !c.FgShows) && (c.Bg == Bg || !c.BgShows); }

    // The SGR sequence for the colours the cell shows that differ from the pen's.
    char* SetColours(char* out, const TCellStyle& c)
    {
        const uint32_t fg = c.FgShows || Fg == UnknownColour ? c.Fg : Fg;
        const uint32_t bg = c.BgShows || Bg == UnknownColour ? c.Bg : Bg;
        return SetColours(out, fg, bg);
    }

    // The SGR sequence for the colours that differ from the pen's.
    char* SetColours(char* out, uint32_t fg, uint32_t bg)
    {
        if (fg == Fg && bg == Bg)
            return out;
        TARVO_COUNT(ColourChanges, 1);
        out = PutText(out, Vt::Csi);
        if (fg != Fg) {
            out = PutColour(out, Depth, false, fg);
            if (bg != Bg)
                *out++ = ';';
        }
        if (bg != Bg)
            out = PutColour(out, Depth, true, bg);
        *out++ = 'm';
        Fg = fg;
        Bg = bg;
        return out;
    }

    // After drawing at (column, row): past the last column the cursor waits to wrap, and where
    // it is then depends on the terminal, so the next cell addresses itself.
    void Advance(int32_t column, int32_t row, int32_t terminalColumns)
    {
        Row = column + 1 < terminalColumns ? row : -1;
        Column = column + 1;
    }
};

uint32_t TColourCodes::Fore(uint32_t rgb) const
{
    switch (Depth) {
    case TColourDepth::Direct:
        return rgb;
    case TColourDepth::Colours256:
        return Nearest256(rgb);
    case TColourDepth::Colours16:
        break;
    }
    return Nearest16(rgb);
}

uint32_t TColourCodes::Back(uint32_t rgb) const { return EightBackgrounds ? Nearest8(rgb) : Fore(rgb); }

// The console attributes number their colours blue, green, red from bit 0; SGR red, green,
// blue: the 16-colour codes swap bits 0 and 2.
constexpr uint32_t SgrOfAttribute(uint32_t a) { return (a & 0b1010) | (a & 1) << 2 | (a >> 2 & 1); }

void TColourCodes::Set(TColourSupport support)
{
    Depth = support.Depth;
    EightBackgrounds = support.EightBackgrounds && support.Depth == TColourDepth::Colours16;
    for (uint32_t a = 0; a < 16; ++a) {
        const bool own = Depth == TColourDepth::Colours16;
        TableFore[a] = own ? SgrOfAttribute(a) : Fore(ConsolePalette[a]);
        // A table made for 8 backgrounds uses only those, each its own code.
        TableBack[a] = own && (!EightBackgrounds || a < 8) ? SgrOfAttribute(a) : Back(ConsolePalette[a]);
    }
}

TScreenEncoder::TScreenEncoder()
{
    FCodes.Set({TColourDepth::Direct, false});
    Reserve();
}

void TScreenEncoder::SetColours(TColourSupport support)
{
    FCodes.Set(support);
    Repaint = true;
}

void TScreenEncoder::Reserve()
{
    const size_t cells = static_cast<size_t>(FGrid.CellCount());
    const size_t columns = static_cast<size_t>(TermColumns);
    const size_t rows = static_cast<size_t>(TermRows);
    // The larger of a frame (every cell, the margin's spaces and addresses) and a notice.
    const size_t picture = cells * CellBytes + columns * rows + rows * MarginRowBytes;
    const size_t capacity = std::max(picture, columns * NoticeCharBytes) + FrameBytes + 2 * MaxFrameEndBytes;
    if (capacity > Capacity) {
        Buffer = std::make_unique<char[]>(capacity);
        Capacity = capacity;
    }
    Shown.resize(cells * TCellsLook::WordsPerCell);
    Incoming.resize(cells * TCellsLook::WordsPerCell);
}

void TScreenEncoder::SetFrameEnds(std::string_view start, std::string_view end)
{
    // Never a null view: they are copied with memcpy, which takes no null pointer.
    FrameStart = start.empty() ? NoBytes : start.substr(0, MaxFrameEndBytes);
    FrameEnd = end.empty() ? NoBytes : end.substr(0, MaxFrameEndBytes);
}

void TScreenEncoder::SetTerminalSize(int32_t columns, int32_t rows)
{
    TermColumns = std::clamp(columns, 1, MaxTerminalColumns);
    TermRows = std::clamp(rows, 1, MaxTerminalRows);
    Reserve();
    Repaint = true;
}

void TScreenEncoder::SetGrid(const TCellGrid& grid)
{
    FGrid = {std::clamp(grid.Columns, 0, MaxTerminalColumns), std::clamp(grid.Rows, 0, MaxTerminalRows),
             std::max(0, grid.Left), std::max(0, grid.Top)};
    Reserve();
    Repaint = true;
}

std::string_view TScreenEncoder::Encode(const TCharCell* cells)
{
    return EncodeFrame<TTableLook>(reinterpret_cast<const uint32_t*>(cells), TShown::Table);
}

std::string_view TScreenEncoder::EncodeBlocks(const uint32_t* pixels)
{
    return EncodeFrame<TBlocksLook>(pixels, TShown::Blocks);
}

std::string_view TScreenEncoder::EncodeCells(const TBlockCell* cells)
{
    // Quantised before the damage map sees them: cells that differ only below the depth's
    // steps are not sent again. What does not show is stored as the colour that does, so
    // that it never counts as a change.
    uint32_t* w = Incoming.data();
    for (const TBlockCell* c = cells; c != cells + FGrid.CellCount(); ++c, w += 3) {
        const uint32_t fore = FCodes.Fore(c->Fore & 0xFFFFFF);
        const uint32_t back = FCodes.Back(c->Back & 0xFFFFFF);
        const char32_t glyph = fore == back ? Space : c->Glyph;
        w[0] = glyph;
        w[1] = glyph == Space ? back : fore;
        w[2] = glyph == FullBlock ? fore : back;
    }
    return EncodeFrame<TCellsLook>(Incoming.data(), TShown::Cells);
}

std::string_view TScreenEncoder::EncodeNotice(std::string_view text)
{
    if (!Repaint && Last == TShown::Notice)
        return {};
    char* const begin = Buffer.get();
    char* out = PutText(PutText(begin, FrameStart), NoticeStart);
    // Cut at the last column, whole UTF-8 characters only. Malformed text (continuation bytes
    // that start nothing, overlong runs) is cut at as many bytes as the widest well-formed line.
    const size_t room = static_cast<size_t>(TermColumns) * NoticeCharBytes;
    int32_t shown = 0;
    for (size_t i = 0; i < text.size() && i < room; ++i) {
        const bool starts = (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80;
        if (starts && ++shown > TermColumns)
            break;
        *out++ = text[i];
    }
    out = PutText(PutText(out, Vt::RestoreCursor), FrameEnd);
    Repaint = false;
    Last = TShown::Notice;
    TARVO_COUNT(Bytes, out - begin);
    return {begin, static_cast<size_t>(out - begin)};
}

char* TScreenEncoder::PaintMargin(char* out, TPen& pen) const
{
    out = pen.SetColours(out, FCodes.Fore(0x000000), FCodes.Back(0x000000));
    const int32_t top = std::min(FGrid.Top, TermRows);
    const int32_t bottom = std::min(FGrid.Top + FGrid.Rows, TermRows);
    const int32_t left = std::min(FGrid.Left, TermColumns);
    const int32_t right = std::min(FGrid.Left + FGrid.Columns, TermColumns);
    for (int32_t row = 0; row < TermRows; ++row) {
        if (row < top || row >= bottom) {
            out = PutSpaces(PutAddress(out, 0, row), TermColumns);
            continue;
        }
        if (left > 0)
            out = PutSpaces(PutAddress(out, 0, row), left);
        if (right < TermColumns)
            out = PutSpaces(PutAddress(out, right, row), TermColumns - right);
    }
    // The spaces may have left the cursor pending a wrap.
    pen.Row = -1;
    return out;
}

template <typename Look>
char* TScreenEncoder::MoveCursor(char* out, TPen& pen, int32_t x, int32_t y, const uint32_t* shown) const
{
    const int32_t column = FGrid.Left + x;
    const int32_t row = FGrid.Top + y;
    if (pen.Row == row && pen.Column < column) {
        // On the same row a short run of unchanged cells in the current colours is cheaper to
        // send again than to step over. The pen has drawn a cell of this row, so the cells
        // between are grid cells and the pen's colours are known.
        const uint32_t gap = static_cast<uint32_t>(column - pen.Column);
        const uint32_t stepCost = gap == 1 ? 3 : 3 + DigitCount(gap);
        const int32_t from = pen.Column - FGrid.Left;
        uint32_t resendCost = 0;
        for (int32_t g = from; g < x && resendCost <= stepCost; ++g) {
            const TCellStyle c = Look::Read(shown, g, FGrid.Columns, FCodes);
            resendCost = pen.Fits(c) ? resendCost + c.Glyph.Length : stepCost + 1;
        }
        if (resendCost <= stepCost) {
            for (int32_t g = from; g < x; ++g)
                out = PutGlyph(out, Look::Read(shown, g, FGrid.Columns, FCodes).Glyph);
        } else {
            out = PutText(out, Vt::Csi);
            if (gap > 1)
                out = PutNumber(out, gap);
            *out++ = 'C';
        }
        return out;
    }
    return PutAddress(out, column, row);
}

template <typename Look>
std::string_view TScreenEncoder::EncodeFrame(const uint32_t* words, TShown look)
{
    if (look != Last)
        Repaint = true;
    const bool repaint = Repaint;
    char* const begin = Buffer.get();
    char* out = PutText(PutText(begin, FrameStart), Vt::SaveCursor);
    TPen pen(FCodes.Depth);  // after ESC 7 the colours are those of plain text: the first cell sets its own
    if (repaint)
        out = PaintMargin(PutText(out, RepaintStart), pen);

    const int32_t columns = std::min(FGrid.Columns, TermColumns - FGrid.Left);
    const int32_t rows = std::min(FGrid.Rows, TermRows - FGrid.Top);
    const size_t rowWords = static_cast<size_t>(FGrid.Columns) * Look::WordsPerCell;
    for (int32_t y = 0; y < rows; ++y) {
        const uint32_t* row = words + static_cast<size_t>(y) * rowWords;
        uint32_t* shown = Shown.data() + static_cast<size_t>(y) * rowWords;
        if (!repaint && Look::RowSame(row, shown, columns, FGrid.Columns))
            continue;
        for (int32_t x = 0; x < columns; ++x) {
            const bool same = Look::Same(row, shown, x, FGrid.Columns);
            if (!repaint && same) {
                Look::Copy(shown, row, x, FGrid.Columns);
                continue;
            }
            const int32_t column = FGrid.Left + x;
            if (pen.Row != FGrid.Top + y || pen.Column != column)
                out = MoveCursor<Look>(out, pen, x, y, shown);
            Look::Copy(shown, row, x, FGrid.Columns);
            const TCellStyle cell = Look::Read(row, x, FGrid.Columns, FCodes);
            out = PutGlyph(pen.SetColours(out, cell), cell.Glyph);
            pen.Advance(column, FGrid.Top + y, TermColumns);
            TARVO_COUNT(Cells, 1);
        }
    }

    out = PutText(PutText(out, Vt::RestoreCursor), FrameEnd);
    Repaint = false;
    Last = look;
    TARVO_COUNT(Bytes, out - begin);
    return {begin, static_cast<size_t>(out - begin)};
}
