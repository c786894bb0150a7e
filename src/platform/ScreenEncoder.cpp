#include "platform/ScreenEncoder.h"

#include <bit>
#include <cstring>

#include "platform/ConsoleCells.h"
#include "platform/Cp437.h"

static_assert(TScreenEncoder::PictureColumns == ConsoleWidth && TScreenEncoder::PictureRows == ConsoleHeight);
// A cell read as one 32-bit word has its character in the low byte and its attribute on top.
static_assert(std::endian::native == std::endian::little && sizeof(TCharCell) == 4);

namespace {

// A control sequence padded to a fixed size so that one fixed-length copy moves it.
struct TSequence {
    char Bytes[40];
    uint8_t Length;
};

constexpr void Append(TSequence& s, const char* text)
{
    while (*text)
        s.Bytes[s.Length++] = *text++;
}

constexpr void AppendNumber(TSequence& s, uint32_t value)
{
    if (value >= 100)
        s.Bytes[s.Length++] = static_cast<char>('0' + value / 100);
    if (value >= 10)
        s.Bytes[s.Length++] = static_cast<char>('0' + value / 10 % 10);
    s.Bytes[s.Length++] = static_cast<char>('0' + value % 10);
}

// "38;2;r;g;b" or "48;2;r;g;b" for one palette colour.
constexpr void AppendColour(TSequence& s, const char* selector, uint32_t rgb)
{
    Append(s, selector);
    AppendNumber(s, rgb >> 16 & 0xFF);
    Append(s, ";");
    AppendNumber(s, rgb >> 8 & 0xFF);
    Append(s, ";");
    AppendNumber(s, rgb & 0xFF);
}

struct TColourTables {
    TSequence Both[256];  // indexed by attribute
    TSequence Foreground[16];
    TSequence Background[16];
};

constexpr TColourTables MakeColourTables()
{
    TColourTables t{};
    for (uint32_t attr = 0; attr < 256; ++attr) {
        TSequence& s = t.Both[attr];
        Append(s, "\x1b[");
        AppendColour(s, "38;2;", ConsolePalette[attr & 15]);
        AppendColour(s, ";48;2;", ConsolePalette[attr >> 4]);
        Append(s, "m");
    }
    for (uint32_t c = 0; c < 16; ++c) {
        Append(t.Foreground[c], "\x1b[");
        AppendColour(t.Foreground[c], "38;2;", ConsolePalette[c]);
        Append(t.Foreground[c], "m");
        Append(t.Background[c], "\x1b[");
        AppendColour(t.Background[c], "48;2;", ConsolePalette[c]);
        Append(t.Background[c], "m");
    }
    return t;
}

constexpr TColourTables ColourTables = MakeColourTables();

inline char* Put(char* out, const TSequence& s)
{
    std::memcpy(out, s.Bytes, sizeof s.Bytes);
    return out + s.Length;
}

inline char* PutText(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

inline char* PutNumber(char* out, uint32_t value)
{
    if (value >= 100)
        *out++ = static_cast<char>('0' + value / 100);
    if (value >= 10)
        *out++ = static_cast<char>('0' + value / 10 % 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

constexpr uint32_t DigitCount(uint32_t value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

}  // namespace

TScreenEncoder::TScreenEncoder() : Buffer(std::make_unique<char[]>(Capacity)) {}

uint32_t TScreenEncoder::Visible(uint32_t cell)
{
    // Char in bits 0-7, the unused byte in 8-15, the attribute in 16-31 (little-endian layout).
    return cell & 0x00FF00FF;
}

void TScreenEncoder::SetTerminalSize(int32_t columns, int32_t rows)
{
    TermColumns = columns > 0 ? columns : PictureColumns;
    TermRows = rows > 0 ? rows : PictureRows;
    Repaint = true;
}

std::string_view TScreenEncoder::Encode(const TCharCell* cells)
{
    char* const begin = Buffer.get();
    char* out = PutText(begin, "\x1b"
                               "7");
    const bool repaint = Repaint;
    if (repaint)
        out = PutText(out, "\x1b[0m\x1b[2J");

    const int32_t columns = TermColumns < ConsoleWidth ? TermColumns : ConsoleWidth;
    const int32_t rows = TermRows < ConsoleHeight ? TermRows : ConsoleHeight;
    // -1: not known. After ESC 7 the colours are those of plain text, so the first cell sets its own.
    int32_t foreground = -1;
    int32_t background = -1;
    int32_t cursorRow = -1;
    int32_t cursorColumn = -1;

    for (int32_t y = 0; y < rows; ++y) {
        const TCharCell* row = cells + y * ConsoleWidth;
        uint32_t* shown = Shown.data() + y * ConsoleWidth;
        if (!repaint && std::memcmp(row, shown, sizeof(uint32_t) * static_cast<size_t>(columns)) == 0)
            continue;
        for (int32_t x = 0; x < columns; ++x) {
            uint32_t raw;
            std::memcpy(&raw, row + x, sizeof raw);
            const uint32_t cell = Visible(raw);
            if (!repaint && Visible(shown[x]) == cell) {
                shown[x] = raw;
                continue;
            }
            shown[x] = raw;
            const int32_t fg = static_cast<int32_t>(cell >> 16 & 15);
            const int32_t bg = static_cast<int32_t>(cell >> 20);

            if (cursorRow != y || cursorColumn != x) {
                // On the same row a short run of unchanged cells in the current colours is
                // cheaper to send again than to step over.
                bool moved = false;
                if (cursorRow == y && cursorColumn < x) {
                    const uint32_t gap = static_cast<uint32_t>(x - cursorColumn);
                    const uint32_t stepCost = gap == 1 ? 3 : 3 + DigitCount(gap);
                    uint32_t resendCost = 0;
                    // A cell has been drawn on this row, so both colours are known.
                    const uint32_t colours = static_cast<uint32_t>(foreground | background << 4) << 16;
                    for (int32_t g = cursorColumn; g < x && resendCost <= stepCost; ++g) {
                        if ((shown[g] & 0xFF0000) != colours)
                            resendCost = stepCost + 1;
                        else
                            resendCost += Cp437Utf8[shown[g] & 0xFF].Length;
                    }
                    if (resendCost <= stepCost) {
                        for (int32_t g = cursorColumn; g < x; ++g) {
                            const TUtf8Char& c = Cp437Utf8[shown[g] & 0xFF];
                            std::memcpy(out, c.Bytes, 4);
                            out += c.Length;
                        }
                    } else {
                        out = PutText(out, "\x1b[");
                        if (gap > 1)
                            out = PutNumber(out, gap);
                        *out++ = 'C';
                    }
                    moved = true;
                }
                if (!moved) {
                    out = PutText(out, "\x1b[");
                    out = PutNumber(out, static_cast<uint32_t>(y + 1));
                    if (x > 0) {
                        *out++ = ';';
                        out = PutNumber(out, static_cast<uint32_t>(x + 1));
                    }
                    *out++ = 'H';
                }
            }

            if (fg != foreground && bg != background)
                out = Put(out, ColourTables.Both[cell >> 16]);
            else if (fg != foreground)
                out = Put(out, ColourTables.Foreground[fg]);
            else if (bg != background)
                out = Put(out, ColourTables.Background[bg]);
            foreground = fg;
            background = bg;

            const TUtf8Char& c = Cp437Utf8[cell & 0xFF];
            std::memcpy(out, c.Bytes, 4);
            out += c.Length;

            // Past the last column the cursor waits to wrap; where it is then depends on the
            // terminal, so the next cell addresses itself.
            cursorRow = x + 1 < TermColumns ? y : -1;
            cursorColumn = x + 1;
        }
    }

    out = PutText(out, "\x1b"
                       "8");
    Repaint = false;
    return {begin, static_cast<size_t>(out - begin)};
}
