#include "surfaces/AsciiDraw.h"

#include "streams/MemoryStreams.h"

#include "surfaces/AsciiDrawLanes.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "math/SimdTypes.h"

TAsciiTable AsciiTable;

namespace {

constexpr size_t CellCount = 1 << 16;

uint16_t CellOf(const uint8_t* entry) { return static_cast<uint16_t>(entry[0] | entry[1] << 8); }

// Blue, green, red from the entry's last three bytes.
TPixel ColourOf(const uint8_t* entry)
{
    return TPixel{entry[2]} | TPixel{entry[3]} << 8 | TPixel{entry[4]} << 16;
}

}  // namespace

TAsciiEntry TAsciiTable::operator[](size_t index) const
{
    const uint16_t cell = Cell(index);
    const TPixel colour = Colours[cell];
    return {static_cast<uint8_t>(cell), static_cast<uint8_t>(cell >> 8), static_cast<uint8_t>(colour),
            static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16)};
}

void TAsciiTable::Fill(const TAsciiEntry& entry)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
    Blocks.fill(0);
    Pool.assign(BlockCells, CellOf(bytes));
    Colours[CellOf(bytes)] = ColourOf(bytes);
}

bool TAsciiTable::Assign(const uint8_t* record)
{
    TAsciiTableLoader loader;
    loader.Add({record, static_cast<size_t>(AsciiTableBytes)});
    return loader.CommitTo(*this);
}

namespace {

constexpr size_t PlaneEntries = 1 << 14;  // the indices of one red value: 128 greens x 128 blues
constexpr size_t SlabEntries = 2 * PlaneEntries;
constexpr uint32_t NoBlock = UINT32_MAX;
// A colour no entry can give (entries give 24 bits): the cell has not come yet.
constexpr TPixel NoColour = UINT32_MAX;

using TBlock = std::array<uint16_t, TAsciiTable::BlockCells>;

struct TBlockHash {
    size_t operator()(const TBlock& block) const
    {
        uint64_t low, high;
        std::memcpy(&low, block.data(), sizeof low);
        std::memcpy(&high, block.data() + 4, sizeof high);
        const uint64_t h = (low ^ (high * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};

}  // namespace

// Where each distinct block already stands in the pool: a block of one cell throughout, most
// of them, is found by its cell, any other by its contents.
struct TAsciiTableLoader::TPoolIndex {
    std::vector<uint32_t> Uniform = std::vector<uint32_t>(CellCount, NoBlock);
    std::unordered_map<TBlock, uint32_t, TBlockHash> Mixed;

    uint32_t Place(const TBlock& block, std::vector<uint16_t>& pool)
    {
        const bool uniform =
            std::all_of(block.begin(), block.end(), [&](uint16_t c) { return c == block[0]; });
        uint32_t& start = uniform ? Uniform[block[0]] : Mixed.try_emplace(block, NoBlock).first->second;
        if (start == NoBlock) {
            start = static_cast<uint32_t>(pool.size());
            pool.insert(pool.end(), block.begin(), block.end());
        }
        return start;
    }
};

TAsciiTableLoader::TAsciiTableLoader()
    : Staged(std::make_unique<TAsciiTable>()), Index(std::make_unique<TPoolIndex>()), Slab(SlabEntries)
{
    Staged->Pool.clear();
    Staged->Colours.fill(NoColour);
}

TAsciiTableLoader::~TAsciiTableLoader() = default;

void TAsciiTableLoader::AddEntry(const uint8_t* entry)
{
    const size_t index = Entries++;
    if (index >= AsciiTableEntries)
        return;
    const uint16_t cell = CellOf(entry);
    TPixel& colour = Staged->Colours[cell];
    if (colour == NoColour)
        colour = ColourOf(entry);
    else if (colour != ColourOf(entry))
        Contradicts = true;
    Slab[index % SlabEntries] = cell;
    if (index % SlabEntries == SlabEntries - 1)
        PackSlab(index / SlabEntries);
}

// The 64 x 64 blocks whose two red planes have just come whole.
void TAsciiTableLoader::PackSlab(size_t slab)
{
    constexpr size_t Side = 128;
    for (size_t green = 0; green < Side; green += 2)
        for (size_t blue = 0; blue < Side; blue += 2) {
            TBlock block;
            for (size_t corner = 0; corner < TAsciiTable::BlockCells; ++corner)
                block[corner] = Slab[(corner >> 2) * PlaneEntries + (green + (corner >> 1 & 1)) * Side +
                                     blue + (corner & 1)];
            const size_t first = slab * SlabEntries + green * Side + blue;
            Staged->Blocks[TAsciiTable::BlockOf(first)] = Index->Place(block, Staged->Pool);
        }
}

void TAsciiTableLoader::Add(std::span<const uint8_t> bytes)
{
    constexpr size_t EntryBytes = sizeof(TAsciiEntry);
    if (!Staged)
        return;
    if (PartialBytes > 0) {
        const size_t n = std::min(EntryBytes - PartialBytes, bytes.size());
        std::copy_n(bytes.begin(), n, Partial.begin() + static_cast<ptrdiff_t>(PartialBytes));
        PartialBytes += n;
        bytes = bytes.subspan(n);
        if (PartialBytes < EntryBytes)
            return;
        AddEntry(Partial.data());
        PartialBytes = 0;
    }
    for (; bytes.size() >= EntryBytes; bytes = bytes.subspan(EntryBytes))
        AddEntry(bytes.data());
    std::copy(bytes.begin(), bytes.end(), Partial.begin());
    PartialBytes = bytes.size();
}

bool TAsciiTableLoader::CommitTo(TAsciiTable& table)
{
    if (!Staged || Contradicts || Entries != AsciiTableEntries || PartialBytes != 0)
        return false;
    Staged->Pool.shrink_to_fit();
    std::replace(Staged->Colours.begin(), Staged->Colours.end(), NoColour, TPixel{0});
    table = std::move(*Staged);
    Staged.reset();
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

void WriteCell(TCharCell& cell, uint16_t tableCell)
{
    cell.Char = static_cast<uint8_t>(tableCell);
    cell.Attr = tableCell >> 8;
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
            const uint16_t tableCell = AsciiTable.CellOfColour(p);
            WriteCell(*cell, tableCell);
            TDiffuser::Diffuse(p, AsciiTable.Colour(tableCell) | (p & 0xFF000000u), &row[x + 2], &next[x]);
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
                WriteCell(*cell, AsciiTable.CellOfColour(p));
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
