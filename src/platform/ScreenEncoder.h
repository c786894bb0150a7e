// TScreenEncoder: the bytes that make a terminal show a grid of cells, in either of two looks.
//
// The table look sends console cells (a code page 437 character and a 16-colour attribute, its
// colours those of ConsolePalette). The blocks look sends a picture of two pixel rows per cell
// row as upper-half blocks, the upper pixel the foreground and the lower the background (equal
// halves as a blank on that colour). The sub-pixel looks send cells of a block character and
// two colours (surfaces/CellBlitters.h), the character as UTF-8.
//
// Colours go out in the depth SetColours gives: 24-bit SGR by default, so that the picture
// does not depend on the terminal's colour theme; else the nearest fixed entries of the 256
// palette, or the 16 SGR colours, where the table look takes the terminal's own 16 colours
// for its attributes; on a terminal of 8 backgrounds the backgrounds are the nearest of the
// first 8. Each depth sends only its own SGR forms.
//
// It keeps a damage map, the cells as the terminal shows them, and sends only the cells that
// differ, and a colour only where it differs from the one the previous cell was drawn in and
// shows: a blank's foreground and a full block's background are never sent for their own sake.
// A frame starts with ESC 7 and ends with ESC 8: the text cursor and the colours of plain text
// output are where they were before, and an unchanged frame costs those 4 bytes. The grid sits
// where SetGrid puts it and is clipped to the terminal; nothing is written past the last
// column of a row (where the cursor is left pending a wrap), so nothing wraps or scrolls.
// After Invalidate, a size change or a change of look, the next frame clears the screen,
// paints everything outside the grid black and sends every cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/CellGrid.h"
#include "platform/ColourDepth.h"

struct TBlockCell;
struct TCharCell;

// 24-bit colours as the codes of a depth: 0xRRGGBB itself, the 256 palette's index, or the 16
// SGR colours' (0-7 normal, 8-15 bright).
struct TColourCodes {
    TColourDepth Depth = TColourDepth::Direct;
    bool EightBackgrounds = false;
    // The table look's 16 attribute colours.
    uint32_t TableFore[16] = {};
    uint32_t TableBack[16] = {};

    void Set(TColourSupport support);
    uint32_t Fore(uint32_t rgb) const;
    uint32_t Back(uint32_t rgb) const;
};

class TScreenEncoder {
public:
    TScreenEncoder();

    void SetTerminalSize(int32_t columns, int32_t rows);
    // The grid the next frames have, and where it sits; its damage map and output buffer are
    // made here, never while a frame is encoded.
    void SetGrid(const TCellGrid& grid);
    void Invalidate() { Repaint = true; }
    // Bytes that open and close every frame and notice sent (a synchronized update's bracket,
    // a status request), at most MaxFrameEndBytes each; they must outlive the encoder.
    static constexpr size_t MaxFrameEndBytes = 32;
    void SetFrameEnds(std::string_view start, std::string_view end);
    // The next frame is sent whole in the new depth.
    void SetColours(TColourSupport support);

    // Encodes one frame; the view stays valid until the next call.
    // The grid's cells, row-major.
    std::string_view Encode(const TCharCell* cells);
    // The grid's Columns x 2 * Rows pixels 0xAARRGGBB, row-major; alpha does not show.
    std::string_view EncodeBlocks(const uint32_t* pixels);
    // The grid's cells of a sub-pixel look, row-major; colours 0x00RRGGBB.
    std::string_view EncodeCells(const TBlockCell* cells);
    // A one-line message on a cleared screen instead of a picture, sent once after each
    // Invalidate or size change; an empty view otherwise.
    std::string_view EncodeNotice(std::string_view text);

    int32_t Columns() const { return TermColumns; }
    int32_t Rows() const { return TermRows; }
    const TCellGrid& Grid() const { return FGrid; }

private:
    enum class TShown { Nothing, Notice, Table, Blocks, Cells };
    struct TPen;

    template <typename Look>
    std::string_view EncodeFrame(const uint32_t* words, TShown look);
    char* PaintMargin(char* out, TPen& pen) const;
    // The shortest bytes that bring the cursor from where the pen is to the grid cell (x, y);
    // shown is the grid row as the terminal now shows it.
    template <typename Look>
    char* MoveCursor(char* out, TPen& pen, int32_t x, int32_t y, const uint32_t* shown) const;
    void Reserve();

    TCellGrid FGrid{80, 50, 0, 0};
    int32_t TermColumns = 80;
    int32_t TermRows = 50;
    bool Repaint = true;
    TShown Last = TShown::Nothing;
    // The words last sent, all 32 bits of each, so that an unchanged row compares at once: per
    // grid row Columns cells in the table look, the two pixel rows behind it in the blocks look,
    // or three words a cell (character, foreground, background) in a sub-pixel look.
    std::vector<uint32_t> Shown;
    // A sub-pixel look's frame in the depth's codes, as the damage map holds it.
    std::vector<uint32_t> Incoming;
    TColourCodes FCodes;
    size_t Capacity = 0;
    std::unique_ptr<char[]> Buffer;
    static constexpr std::string_view NoBytes{""};
    std::string_view FrameStart = NoBytes;
    std::string_view FrameEnd = NoBytes;
};
