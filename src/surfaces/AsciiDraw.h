// TAsciiDevice: turns a picture into as many coloured console cells, one cell per pixel: the
// designed 80 x 50 unless SetSize makes it another grid. Nothing is matched at run time:
// AsciiTable holds, for every colour at 7 bits per channel, the character, the attribute and the
// colour the cell stands for, and a cell costs two table reads.
//
// The picture goes into Surface at columns 1-Columns, rows 1-Rows; the one-pixel frame around it stays
// black, so the sharpening filters treat the picture's edges as lying against black, and the
// error diffusion has somewhere to push the error of the last column and row.
#pragma once

#include "platform/ConsoleCells.h"
#include "surfaces/SystemSurfaces.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TMemoryStream;

// One table entry, 5 bytes: character, attribute, and the blue, green, red of the cell's colour.
struct TAsciiEntry {
    uint8_t Char;
    uint8_t Attr;
    uint8_t Blue;
    uint8_t Green;
    uint8_t Red;
};
static_assert(sizeof(TAsciiEntry) == 5);

constexpr int32_t AsciiTableEntries = 1 << 21;
constexpr int64_t AsciiTableBytes = int64_t{AsciiTableEntries} * sizeof(TAsciiEntry);  // 10 485 760

// The table index of a pixel: the top 7 bits of blue in bits 0-6, of green in 7-13, of red in
// 14-20. Alpha and each channel's lowest bit do not matter.
constexpr int32_t AsciiIndex(TPixel p)
{
    return static_cast<int32_t>(((p >> 1) & 0x7F) | ((p >> 9) & 0x7F) << 7 | ((p >> 17) & 0x7F) << 14);
}

// The table as held in memory. A cell, a character in an attribute, always shows one colour,
// so each cell's colour is kept once; a record that gives one cell two colours contradicts
// itself and is refused. The cells are kept in blocks of 2 x 2 x 2 neighbouring colour
// indices, every distinct block once: most blocks are one cell throughout, and a table made
// for a terminal has some 14 000 distinct blocks of the 262 144, so it takes about 1.3 MB
// instead of 4.3 at two bytes an index (a record whose blocks all differ would take 5.3). Until
// loaded every entry is 0.
class TAsciiTable {
public:
    static constexpr size_t BlockCells = 8;
    static constexpr size_t BlockCount = AsciiTableEntries / BlockCells;

    // The block of a colour index: the top 6 of each channel's 7 index bits, blue lowest.
    static constexpr size_t BlockOf(size_t index)
    {
        return (index >> 1 & 0x3F) | (index >> 2 & 0xFC0) | (index >> 3 & 0x3F000);
    }
    // The index's place in its block: the lowest of each channel's 7 index bits, blue lowest.
    static constexpr size_t CornerOf(size_t index)
    {
        return (index & 1) | (index >> 6 & 2) | (index >> 12 & 4);
    }

    // The cell of a colour index: the character in the low byte, the attribute above.
    uint16_t Cell(size_t index) const { return Pool[Blocks[BlockOf(index)] + CornerOf(index)]; }
    // The same for a pixel's colour, its block and corner taken straight from the pixel: the
    // top 6 bits of each channel and the 7th.
    uint16_t CellOfColour(TPixel p) const
    {
        const size_t block = (p >> 2 & 0x3F) | (p >> 4 & 0xFC0) | (p >> 6 & 0x3F000);
        const size_t corner = (p >> 1 & 1) | (p >> 8 & 2) | (p >> 15 & 4);
        return Pool[Blocks[block] + corner];
    }
    // The colour a cell stands for, 0x00RRGGBB.
    TPixel Colour(uint16_t cell) const { return Colours[cell]; }
    TAsciiEntry operator[](size_t index) const;

    // Every index takes entry.
    void Fill(const TAsciiEntry& entry);
    // The table from AsciiTableBytes of record (5-byte entries in colour-index order); false,
    // with the table untouched, when the record gives one cell two colours.
    bool Assign(const uint8_t* record);

private:
    friend class TAsciiTableLoader;

    std::array<uint32_t, BlockCount> Blocks{};                       // where each block's cells start in Pool
    std::vector<uint16_t> Pool = std::vector<uint16_t>(BlockCells);  // the distinct blocks' cells, by corner
    std::array<TPixel, 1 << 16> Colours{};
};

// Takes a table record in pieces of any size, as an inflater hands them out, into a table of
// its own, so that the record never sits in memory whole beside the table it becomes.
class TAsciiTableLoader {
public:
    TAsciiTableLoader();
    ~TAsciiTableLoader();

    void Add(std::span<const uint8_t> bytes);
    // True, with table taking the record, when exactly AsciiTableBytes came and they give no
    // cell two colours; false, with table untouched, otherwise. Once it has given its table the
    // loader is spent: it takes nothing more and gives nothing again.
    bool CommitTo(TAsciiTable& table);

private:
    struct TPoolIndex;

    void AddEntry(const uint8_t* entry);
    void PackSlab(size_t slab);

    std::unique_ptr<TAsciiTable> Staged;
    std::unique_ptr<TPoolIndex> Index;
    std::vector<uint16_t> Slab;  // the cells of the two red planes that the next blocks span
    size_t Entries = 0;          // whole entries that came, the ones past the table's end too
    bool Contradicts = false;
    std::array<uint8_t, sizeof(TAsciiEntry)> Partial{};  // an entry split between two pieces
    size_t PartialBytes = 0;
};

// Filled once before the first frame and never changed.
extern TAsciiTable AsciiTable;

// Reads the table from the stream's position; false, with the table untouched, when fewer than
// AsciiTableBytes remain or the record gives one cell two colours. Bytes past the table are left
// unread.
bool ReadAsciiTable(TMemoryStream& stream);

// The console cells one conversion fills, row after row: Columns * Rows of them.
using TConsoleCells = std::span<TCharCell>;

class TAsciiDevice {
public:
    static constexpr int32_t SurfaceWidth = ConsoleWidth + 2;
    static constexpr int32_t SurfaceHeight = ConsoleHeight + 2;

    std::unique_ptr<TSystemSurface> Surface;        // the input picture, framed by one black pixel
    std::unique_ptr<TSystemSurface> FilterSurface;  // the sharpened picture, same layout
    int32_t FilterMode = 0;                         // 0 none; 1, 2, 3 sharpening, mild to strong
    bool Dither = false;                            // error diffusion instead of plain conversion
    int32_t Columns = ConsoleWidth;
    int32_t Rows = ConsoleHeight;

    TAsciiDevice();
    TAsciiDevice(const TAsciiDevice&) = delete;
    TAsciiDevice& operator=(const TAsciiDevice&) = delete;

    // The grid the next conversions fill; the surfaces take its size plus the frame, cleared.
    // Nothing happens when the size is the current one.
    void SetSize(int32_t columns, int32_t rows);
    // Sharpens when FilterMode > 0, then converts into the cells; does not show them.
    void Convert(TConsoleCells cells);

    // Sharpens Surface into FilterSurface with the kernel of FilterMode 1-3; other modes leave
    // FilterSurface as it is.
    void ApplyFilter();
    // Writes the table entry of every pixel whose colour bits are not all 0; a black pixel
    // leaves its cell as it was, whatever its alpha.
    void ConvertPlain(TConsoleCells cells);
    // Writes every cell and spreads each cell's colour error over the source's neighbours to the
    // right and below (7, 3, 5, 1 sixteenths), changing the source in place. Alpha is kept.
    // Spreads the channels in vector lanes; its plain twin gives the same cells and pixels.
    void ConvertDithered(TConsoleCells cells);

private:
    TSystemSurface& Source() { return FilterMode > 0 ? *FilterSurface : *Surface; }
};
