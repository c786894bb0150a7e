/*
 * Turns console cells into opaque pixels. The constructor renders the font's glyphs once, at the
 * painter's fixed cell size, into a single coverage buffer and closes the font library again;
 * painting only reads that buffer. PaintCell takes each pixel from stored coverage, shade dots,
 * block geometry or one flat colour, and Paint sizes the target before calling it cell by cell.
 * PaintBlockPattern works without a painter and, like PaintCell, needs a target that is already
 * sized.
 */
#include "common/CellPictures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

#include "common/CellModel.h"
#include "common/FontFiles.h"
#include "platform/Cp437.h"
#include "surfaces/BlockGlyphs.h"
#include "surfaces/SystemSurfaces.h"

struct TCellPainter::TGlyphs {
    std::vector<uint8_t> Coverage;  // 256 glyphs of CellW x CellH
    // Kept apart from the coverage, because a character without a glyph has all-zero coverage too
    // and must become a frame, not a blank.
    bool Present[256] = {};
};

namespace {

// Even ink, blocks and blanks are drawn by geometry, not from the font.
bool DrawnByGeometry(uint8_t ch)
{
    // 0 and 255 have no shade level; GeometryInk gives them no ink, so they show plain background.
    return ShadeQuarters(ch) >= 0 || (ch >= 220 && ch <= 223) || ch == 0 || ch == 255;
}

// Ordered dots: a quarter, a half or three quarters of the pixels of every 2 x 2 block.
bool ShadeDot(int32_t quarters, int32_t x, int32_t y)
{
    // Ranks in a 2 x 2 block: top left 0, bottom right 1, top right 2, bottom left 3. Two quarters
    // therefore ink the diagonal, which makes a checkerboard.
    const int32_t rank = (x & 1) + 2 * (y & 1) == 0 ? 0 : (x & 1) + 2 * (y & 1) == 3 ? 1 : (x & 1) ? 2 : 3;
    return rank < quarters;
}

// The ink of the half blocks 220-223, and of the frame that stands for a missing glyph.
bool GeometryInk(int32_t ch, int32_t x, int32_t y, int32_t cellW, int32_t cellH)
{
    switch (ch) {
    case 220:
        return y >= cellH / 2;  // lower half
    case 221:
        return x < cellW / 2;  // left half
    case 222:
        return x >= cellW / 2;  // right half
    case 223:
        return y < cellH / 2;  // upper half
    default:
        return (ch != 0 && ch != 255) && (((x == 1 || x == cellW - 2) && y >= 2 && y <= cellH - 3) ||
                                          ((y == 2 || y == cellH - 3) && x >= 1 && x <= cellW - 2));
    }
}

TPixel Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// Blends the foreground over the background by an 8-bit coverage, on sRGB values, as a
// terminal composites its text.
TPixel Over(uint32_t fg, uint32_t bg, uint32_t coverage)
{
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const uint32_t f = (fg >> shift) & 255, b = (bg >> shift) & 255;
        // Adding 127 rounds to nearest, and coverage 0 or 255 gives exactly b or f. With f = 255,
        // b = 0 and coverage 128 the result is 32767 / 255 = 128.
        out |= ((f * coverage + b * (255 - coverage) + 127) / 255) << shift;
    }
    return Opaque(out);
}

}  // namespace

// At least 2 x 2 pixels, so that both halves of a half block get a pixel.
TCellPainter::TCellPainter(int32_t cellWidth, int32_t cellHeight, TShadeStyle shades)
    : CellW(std::max(cellWidth, 2)), CellH(std::max(cellHeight, 2)), Shades(shades)
{
    const std::string path = FindFontFile("DejaVuSansMono.ttf");
    FT_Library library = nullptr;
    // Glyphs stays null here, and text characters then draw as frames.
    if (path.empty() || FT_Init_FreeType(&library) != 0)
        return;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        // Size the em so that the line (ascender to descender) fills the cell's height.
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(CellH * 0.8));
        const int32_t ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
        const int32_t descender = static_cast<int32_t>(-face->size->metrics.descender >> 6);
        // The metrics are in 1/64 pixel and the descender is negative, hence the shifts and the
        // sign above. A 12 pixel ascender and 3 pixel descender in a 16 pixel cell give (16 - 15)
        // / 2 + 12 = 12.
        const int32_t baseline = (CellH - (ascender + descender)) / 2 + ascender;
        auto glyphs = std::make_unique<TGlyphs>();
        glyphs->Coverage.assign(GlyphOffset(256), 0);
        for (int32_t ch = 1; ch < 256; ++ch) {
            const FT_ULong code = Cp437ToUnicode[ch];
            // The index is checked first because loading a character the face lacks would succeed
            // with the font's own missing-glyph shape and mark it present.
            if (DrawnByGeometry(static_cast<uint8_t>(ch)) || FT_Get_Char_Index(face, code) == 0 ||
                FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
                continue;
            glyphs->Present[ch] = true;
            const FT_Bitmap& bm = face->glyph->bitmap;
            const int32_t left =
                face->glyph->bitmap_left + (CellW - static_cast<int32_t>(face->glyph->advance.x >> 6)) / 2;
            const int32_t top = baseline - face->glyph->bitmap_top;
            uint8_t* cell = glyphs->Coverage.data() + GlyphOffset(ch);
            for (int32_t y = 0; y < static_cast<int32_t>(bm.rows); ++y)
                for (int32_t x = 0; x < static_cast<int32_t>(bm.width); ++x) {
                    const int32_t cx = left + x, cy = top + y;
                    // Ink beyond the cell is cut off; unclipped, it would land in another row or
                    // another character's coverage.
                    if (cx >= 0 && cx < CellW && cy >= 0 && cy < CellH)
                        cell[cy * CellW + cx] = bm.buffer[y * bm.pitch + x];
                }
        }
        Glyphs = std::move(glyphs);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

// Defined here because unique_ptr needs the complete TGlyphs to delete it.
TCellPainter::~TCellPainter() = default;

size_t TCellPainter::GlyphOffset(int32_t ch) const { return static_cast<size_t>(ch * CellW * CellH); }

bool TCellPainter::HasTextFont() const { return Glyphs != nullptr; }

void TCellPainter::Paint(const TCharCell* cells, int32_t columns, int32_t rows, TSystemSurface& target) const
{
    target.SetSize(columns * CellW, rows * CellH);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t col = 0; col < columns; ++col) {
            const TCharCell& cell = cells[static_cast<size_t>(row * columns + col)];
            PaintCell(target, col, row, cell.Char, ConsolePalette[cell.Attr & 15],
                      ConsolePalette[(cell.Attr >> 4) & 15]);
        }
}

void TCellPainter::PaintCell(TSystemSurface& target, int32_t column, int32_t row, int32_t ch, uint32_t fg,
                             uint32_t bg) const
{
    // Tested before narrowing to 8 bits: -1 would otherwise turn into 255 and draw as a blank
    // instead of a frame.
    const bool known = ch >= 0 && ch < 256;
    const int32_t quarters = known ? ShadeQuarters(static_cast<uint8_t>(ch)) : -1;
    const uint8_t* glyph =
        known && Glyphs && Glyphs->Present[ch] ? Glyphs->Coverage.data() + GlyphOffset(ch) : nullptr;
    const bool dots = quarters >= 1 && quarters <= 3 && Shades == TShadeStyle::Pattern;
    uint32_t flatRgb = bg;
    if (quarters >= 0)
        flatRgb = Shades == TShadeStyle::Fill ? MixShadeRgb<TShadeMix::Srgb>(fg, bg, quarters)
                                              : MixShadeRgb(fg, bg, quarters);
    const TPixel flat = Opaque(flatRgb);
    for (int32_t y = 0; y < CellH; ++y) {
        TPixel* out = target.ScanLine(row * CellH + y) + column * CellW;
        for (int32_t x = 0; x < CellW; ++x) {
            TPixel p = flat;
            if (glyph) {
                p = Over(fg, bg, glyph[y * CellW + x]);
            } else if (dots) {
                p = Opaque(ShadeDot(quarters, x, y) ? fg : bg);
            } else if (quarters < 0) {
                p = Opaque(GeometryInk(ch, x, y, CellW, CellH) ? fg : bg);
            }
            out[x] = p;
        }
    }
}

void PaintBlockPattern(TSystemSurface& target, int32_t column, int32_t row, int32_t cellWidth,
                       int32_t cellHeight, int32_t rows, uint32_t pattern, uint32_t fg, uint32_t bg)
{
    for (int32_t y = 0; y < cellHeight; ++y) {
        // Scaling by integer division covers the height without gaps: 3 rows in 16 pixels take y
        // 0-5, 6-10 and 11-15.
        const int32_t subRow = y * rows / cellHeight;
        TPixel* out = target.ScanLine(row * cellHeight + y) + column * cellWidth;
        for (int32_t x = 0; x < cellWidth; ++x) {
            const int32_t subColumn = x * BlockColumns / cellWidth;
            // Bit 0 is the top left sub-pixel; bits run left to right, then down.
            const bool ink = (pattern >> (BlockColumns * subRow + subColumn) & 1) != 0;
            out[x] = 0xFF000000 | (ink ? fg : bg);
        }
    }
}
