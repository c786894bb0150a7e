#include "surfaces/AsciiDraw.h"

#include "content/MemoryStreams.h"

#include <algorithm>

std::array<TAsciiEntry, AsciiTableEntries> AsciiTable;

bool ReadAsciiTable(TMemoryStream& stream)
{
    // Checked before reading, so a short record leaves the table as it was.
    if (stream.Remaining() < AsciiTableBytes)
        return false;
    stream.ReadBuffer(AsciiTable.data(), AsciiTableBytes);
    return true;
}

TAsciiDevice::TAsciiDevice()
    : Surface(std::make_unique<TSystemSurface>()), FilterSurface(std::make_unique<TSystemSurface>())
{
    Surface->SetSize(SurfaceWidth, SurfaceHeight);
    FilterSurface->SetSize(SurfaceWidth, SurfaceHeight);
}

TAsciiDevice::~TAsciiDevice()
{
    FilterSurface.reset();
    Surface.reset();
}

void TAsciiDevice::Convert(TConsoleCells cells)
{
    if (FilterMode > 0)
        ApplyFilter();
    if (Dither)
        ConvertDithered(cells);
    else
        ConvertPlain(cells);
}

namespace {

// v = (k * c - n) >> s over every byte of the picture, alpha alike, where n is the sum of the
// eight neighbours; k - 8 = 2^s, so a uniform area keeps its value.
template <int K, int S>
void Sharpen(const TSystemSurface& in, TSystemSurface& out)
{
    constexpr int row = TAsciiDevice::SurfaceWidth * 4;
    for (int32_t y = 0; y < ConsoleHeight; ++y) {
        const auto* above = reinterpret_cast<const uint8_t*>(in.ScanLine(y));
        const uint8_t* mid = above + row;
        const uint8_t* below = mid + row;
        auto* dest = reinterpret_cast<uint8_t*>(out.ScanLine(y + 1));
        for (int i = 4; i < 4 + ConsoleWidth * 4; ++i) {
            const int n = above[i - 4] + above[i] + above[i + 4] + mid[i - 4] + mid[i + 4] +
                          below[i - 4] + below[i] + below[i + 4];
            dest[i] = static_cast<uint8_t>(std::clamp((K * mid[i] - n) >> S, 0, 255));
        }
    }
}

void WriteCell(TCharCell& cell, const TAsciiEntry& entry)
{
    cell.Char = entry.Char;
    cell.Attr = entry.Attr;
}

// Adds (error * weight) >> 4 to each colour channel, with an arithmetic shift (an error of -1
// adds -1), clamped to 0-255; alpha is not touched.
void Spread(TPixel& pixel, const int (&error)[3], int weight)
{
    TPixel result = pixel & 0xFF000000u;
    for (int ch = 0; ch < 3; ++ch) {
        const int shift = ch * 8;
        const int value = static_cast<int>((pixel >> shift) & 0xFF) + ((error[ch] * weight) >> 4);
        result |= static_cast<TPixel>(std::clamp(value, 0, 255)) << shift;
    }
    pixel = result;
}

}  // namespace

void TAsciiDevice::ApplyFilter()
{
    switch (FilterMode) {
    case 1: Sharpen<40, 5>(*Surface, *FilterSurface); break;
    case 2: Sharpen<24, 4>(*Surface, *FilterSurface); break;
    case 3: Sharpen<16, 3>(*Surface, *FilterSurface); break;
    default: break;
    }
}

void TAsciiDevice::ConvertPlain(TConsoleCells cells)
{
    const TSystemSurface& source = Source();
    TCharCell* cell = cells.data();
    for (int32_t y = 0; y < ConsoleHeight; ++y) {
        const TPixel* row = source.ScanLine(y + 1) + 1;
        for (int32_t x = 0; x < ConsoleWidth; ++x, ++cell) {
            const TPixel p = row[x];
            if ((p & 0xFFFFFF) != 0)
                WriteCell(*cell, AsciiTable[static_cast<size_t>(AsciiIndex(p))]);
        }
    }
}

void TAsciiDevice::ConvertDithered(TConsoleCells cells)
{
    TSystemSurface& source = Source();
    TCharCell* cell = cells.data();
    for (int32_t y = 0; y < ConsoleHeight; ++y) {
        TPixel* row = source.ScanLine(y + 1);
        TPixel* next = source.ScanLine(y + 2);
        for (int32_t x = 0; x < ConsoleWidth; ++x, ++cell) {
            const TPixel p = row[x + 1];
            const TAsciiEntry& entry = AsciiTable[static_cast<size_t>(AsciiIndex(p))];
            WriteCell(*cell, entry);
            const int error[3] = {static_cast<int>(p & 0xFF) - entry.Blue,
                                  static_cast<int>((p >> 8) & 0xFF) - entry.Green,
                                  static_cast<int>((p >> 16) & 0xFF) - entry.Red};
            Spread(row[x + 2], error, 7);
            Spread(next[x], error, 3);
            Spread(next[x + 1], error, 5);
            Spread(next[x + 2], error, 1);
        }
    }
}
