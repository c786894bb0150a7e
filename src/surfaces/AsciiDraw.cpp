#include "surfaces/AsciiDraw.h"

#include "content/MemoryStreams.h"

#include "surfaces/AsciiDrawLanes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#include "math/SimdTypes.h"

TAsciiTable AsciiTable;

namespace {

// An entry's five bytes as one number (in its low five bytes), for finding equal entries.
static_assert(std::endian::native == std::endian::little);
uint64_t EntryKey(const uint8_t* bytes)
{
    uint64_t key = 0;
    std::memcpy(&key, bytes, sizeof(TAsciiEntry));
    return key;
}

// The distinct entries of a record, each numbered in the order first met, found again through
// an open-addressed hash of twice their most.
class TEntryNumbers {
public:
    // The number of the entry at bytes, listed now if new; -1 when the list is full.
    int32_t Find(const uint8_t* bytes)
    {
        const uint64_t key = EntryKey(bytes);
        for (size_t h = Hash(key);; h = (h + 1) & (Buckets.size() - 1)) {
            const uint32_t bucket = Buckets[h];
            if (bucket == 0) {
                if (Keys.size() == TAsciiTable::MaxEntries)
                    return -1;
                Keys.push_back(key);
                Buckets[h] = static_cast<uint32_t>(Keys.size());
                return static_cast<int32_t>(Keys.size() - 1);
            }
            if (Keys[bucket - 1] == key)
                return static_cast<int32_t>(bucket - 1);
        }
    }

    const std::vector<uint64_t>& Listed() const { return Keys; }

private:
    static size_t Hash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 47); }

    std::vector<uint32_t> Buckets = std::vector<uint32_t>(2 * TAsciiTable::MaxEntries);  // entry number + 1
    std::vector<uint64_t> Keys;
};

// Numbers every entry of the record, writing each index's number to slots unless null; false
// when the record has more distinct entries than the table holds. Neighbouring indices mostly
// share their entry, and a repeat costs no hash look-up.
bool NumberEntries(const uint8_t* record, TEntryNumbers& numbers, uint16_t* slots)
{
    uint64_t last = ~uint64_t{0};
    int32_t number = 0;
    for (size_t i = 0; i < AsciiTableEntries; ++i) {
        const uint8_t* bytes = record + i * sizeof(TAsciiEntry);
        if (EntryKey(bytes) != last) {
            last = EntryKey(bytes);
            number = numbers.Find(bytes);
            if (number < 0)
                return false;
        }
        if (slots)
            slots[i] = static_cast<uint16_t>(number);
    }
    return true;
}

}  // namespace

void TAsciiTable::Fill(const TAsciiEntry& entry)
{
    Entries[0] = entry;
    Slots.fill(0);
}

bool TAsciiTable::Assign(const uint8_t* record)
{
    // Numbered once before anything is written, so that a record that does not fit leaves the
    // table as it was; the second time every entry is found among those listed.
    TEntryNumbers numbers;
    if (!NumberEntries(record, numbers, nullptr))
        return false;
    NumberEntries(record, numbers, Slots.data());
    const std::vector<uint64_t>& keys = numbers.Listed();
    for (size_t k = 0; k < keys.size(); ++k)
        std::memcpy(&Entries[k], &keys[k], sizeof(TAsciiEntry));
    return true;
}

bool ReadAsciiTable(TMemoryStream& stream)
{
    // Checked before reading, so a short record leaves the table as it was.
    if (stream.Remaining() < AsciiTableBytes || !AsciiTable.Assign(stream.Memory() + stream.Position()))
        return false;
    stream.Seek(stream.Position() + AsciiTableBytes);
    return true;
}

TAsciiDevice::TAsciiDevice()
    : Surface(std::make_unique<TSystemSurface>()), FilterSurface(std::make_unique<TSystemSurface>())
{
    Surface->SetSize(SurfaceWidth, SurfaceHeight);
    FilterSurface->SetSize(SurfaceWidth, SurfaceHeight);
}

void TAsciiDevice::SetSize(int32_t columns, int32_t rows)
{
    if (columns == Columns && rows == Rows)
        return;
    Columns = columns;
    Rows = rows;
    Surface->SetSize(columns + 2, rows + 2);
    FilterSurface->SetSize(columns + 2, rows + 2);
}

void TAsciiDevice::Convert(TConsoleCells cells)
{
    if (cells.size() < static_cast<size_t>(Columns) * static_cast<size_t>(Rows))
        return;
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
    const int row = in.Width * 4;
    for (int32_t y = 0; y < in.Height - 2; ++y) {
        const auto* above = reinterpret_cast<const uint8_t*>(in.ScanLine(y));
        const uint8_t* mid = above + row;
        const uint8_t* below = mid + row;
        auto* dest = reinterpret_cast<uint8_t*>(out.ScanLine(y + 1));
        for (int i = 4; i < row - 4; ++i) {
            const int n = above[i - 4] + above[i] + above[i + 4] + mid[i - 4] + mid[i + 4] + below[i - 4] +
                          below[i] + below[i + 4];
            dest[i] = static_cast<uint8_t>(std::clamp((K * mid[i] - n) >> S, 0, 255));
        }
    }
}

void WriteCell(TCharCell& cell, const TAsciiEntry& entry)
{
    cell.Char = entry.Char;
    cell.Attr = entry.Attr;
}

// The colour a table entry stands for as a pixel, with the given alpha.
TPixel EntryColour(const TAsciiEntry& entry, TPixel alpha)
{
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&entry) + 1, sizeof v);  // Attr, Blue, Green, Red
    return v >> 8 | alpha;
}

// Both diffusers add (error * weight) >> 4 to each colour channel of the four neighbours, with
// an arithmetic shift (an error of -1 adds -1), clamped to 0-255, and leave alpha alone.
struct TPlainDiffuser {
    static void Spread(TPixel& pixel, const int (&error)[3], int weight)
    {
        TPixel result = pixel & 0xFF000000u;
        for (int ch = 0; ch < 3; ++ch) {
            const int shift = ch * 8;
            const int value = static_cast<int>((pixel >> shift) & 0xFF) + ((error[ch] * weight) >> 4);
            result |= static_cast<TPixel>(std::clamp(value, 0, 255)) << shift;
        }
        pixel = result;
    }

    static void Diffuse(TPixel p, TPixel target, TPixel* right, TPixel* belowLeft)
    {
        const int error[3] = {static_cast<int>(p & 0xFF) - static_cast<int>(target & 0xFF),
                              static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((target >> 8) & 0xFF),
                              static_cast<int>((p >> 16) & 0xFF) - static_cast<int>((target >> 16) & 0xFF)};
        Spread(*right, error, 7);
        Spread(belowLeft[0], error, 3);
        Spread(belowLeft[1], error, 5);
        Spread(belowLeft[2], error, 1);
    }
};

// The channels in 16-bit lanes, two neighbours per register: the errors (-255 .. 255) times 7
// stay far inside 16 bits, and the saturating narrowing is the clamp.
struct TVectorDiffuser {
    static i16x8 Widen(u32x4 pixels) { return std::bit_cast<i16x8>(WidenPixels(pixels)); }

    static void Diffuse(TPixel p, TPixel target, TPixel* right, TPixel* belowLeft)
    {
        // The target carries p's alpha, so the alpha lane's error is 0.
        const i16x8 error = Widen(u32x4{p}) - Widen(u32x4{target});
        const i16x8 error2 = __builtin_shufflevector(error, error, 0, 1, 2, 3, 0, 1, 2, 3);
        const auto spread = [&](u32x4 neighbours, i16x8 weights) {
            return NarrowPixels(Widen(neighbours) + ((error2 * weights) >> 4));
        };
        // Below left and below are adjacent; below right and right are gathered into one pair.
        const u32x4 below = spread(u32x4{belowLeft[0], belowLeft[1]}, i16x8{3, 3, 3, 3, 5, 5, 5, 5});
        belowLeft[0] = below[0];
        belowLeft[1] = below[1];
        const u32x4 rest = spread(u32x4{belowLeft[2], *right}, i16x8{1, 1, 1, 1, 7, 7, 7, 7});
        belowLeft[2] = rest[0];
        *right = rest[1];
    }
};

// Rows top to bottom, each left to right; every pixel is read after the errors of the pixels
// before it have landed on it.
template <typename TDiffuser>
void ConvertWithDiffusion(TSystemSurface& source, TConsoleCells cells)
{
    TCharCell* cell = cells.data();
    for (int32_t y = 0; y < source.Height - 2; ++y) {
        TPixel* row = source.ScanLine(y + 1);
        TPixel* next = source.ScanLine(y + 2);
        for (int32_t x = 0; x < source.Width - 2; ++x, ++cell) {
            const TPixel p = row[x + 1];
            const TAsciiEntry& entry = AsciiTable[static_cast<size_t>(AsciiIndex(p))];
            WriteCell(*cell, entry);
            TDiffuser::Diffuse(p, EntryColour(entry, p & 0xFF000000u), &row[x + 2], &next[x]);
        }
    }
}

}  // namespace

void TAsciiDevice::ApplyFilter()
{
    switch (FilterMode) {
    case 1:
        Sharpen<40, 5>(*Surface, *FilterSurface);
        break;
    case 2:
        Sharpen<24, 4>(*Surface, *FilterSurface);
        break;
    case 3:
        Sharpen<16, 3>(*Surface, *FilterSurface);
        break;
    default:
        break;
    }
}

void TAsciiDevice::ConvertPlain(TConsoleCells cells)
{
    const TSystemSurface& source = Source();
    TCharCell* cell = cells.data();
    for (int32_t y = 0; y < Rows; ++y) {
        const TPixel* row = source.ScanLine(y + 1) + 1;
        for (int32_t x = 0; x < Columns; ++x, ++cell) {
            const TPixel p = row[x];
            if ((p & 0xFFFFFF) != 0)
                WriteCell(*cell, AsciiTable[static_cast<size_t>(AsciiIndex(p))]);
        }
    }
}

template <bool Simd>
void ConvertDitheredWith(TAsciiDevice& device, TConsoleCells cells)
{
    TSystemSurface& source = device.FilterMode > 0 ? *device.FilterSurface : *device.Surface;
    ConvertWithDiffusion<std::conditional_t<Simd, TVectorDiffuser, TPlainDiffuser>>(source, cells);
}

template void ConvertDitheredWith<false>(TAsciiDevice& device, TConsoleCells cells);
template void ConvertDitheredWith<true>(TAsciiDevice& device, TConsoleCells cells);

void TAsciiDevice::ConvertDithered(TConsoleCells cells) { ConvertDitheredWith<true>(*this, cells); }
