#include "builder/FontBuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

#include "common/FontFiles.h"

const std::vector<TFontRole>& ShowFontRoles()
{
    // At Scale 2 one glyph pixel is one terminal cell after the 160 x 100 -> 80 x 50 shrink, so
    // the em sizes are the letter heights in cells. The group name's two rows stand 20 pixels
    // apart and the scrollers run at y = -4 and y = 74 with a 13-pixel cell (26 on screen):
    // ink from row 2 (on screen at y >= 0) to row 13 (y <= 100).
    static const std::vector<TFontRole> roles = {
        {"tahoma", "DejaVuSans-Bold.ttf", 10, 12, 9, -2},
        {"diskus", "URWGothic-Demi.otf", 19, 22, 17, 0},
        {"benguiat", "URWBookman-Demi.otf", 10, 13, 10, -2},
        {"smaller", "DejaVuSansCondensed-Bold.ttf", 9, 11, 8, -2},
    };
    return roles;
}

namespace {

struct TFtLibrary {
    FT_Library Handle = nullptr;
    TFtLibrary() { FT_Init_FreeType(&Handle); }
    ~TFtLibrary()
    {
        if (Handle)
            FT_Done_FreeType(Handle);
    }
};

struct TRendered {
    int32_t Code, Left, Top, Width, Height, Advance;
    std::vector<uint8_t> Coverage;
};

constexpr int32_t AtlasWidth = 256;
constexpr int32_t AtlasGap = 2;  // transparent pixels between glyphs, so scaled draws never bleed

}  // namespace

bool BuildFont(const TFontRole& role, TBuiltFont& font)
{
    const std::string path = FindFontFile(role.FileName);
    TFtLibrary library;
    if (path.empty() || !library.Handle)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library.Handle, path.c_str(), 0, &face) != 0)
        return false;
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> faceGuard(face, &FT_Done_Face);
    // Sizes in 1/64 pixel at 72 dpi, so an em can lie between whole pixels.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(role.PixelSize * 64 + 0.5), 72, 72) != 0)
        return false;

    std::vector<TRendered> glyphs;
    int32_t maxAdvance = 0;
    for (int32_t code = 33; code <= 126; ++code) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        TRendered g{code,
                    slot->bitmap_left,
                    role.Baseline - slot->bitmap_top,
                    static_cast<int32_t>(bm.width),
                    static_cast<int32_t>(bm.rows),
                    static_cast<int32_t>((slot->advance.x + 32) >> 6),
                    {}};
        if (g.Width < 1 || g.Height < 1 || bm.pixel_mode != FT_PIXEL_MODE_GRAY)
            continue;
        g.Coverage.resize(static_cast<size_t>(g.Width) * static_cast<size_t>(g.Height));
        for (int32_t y = 0; y < g.Height; ++y)
            std::copy_n(bm.buffer + y * bm.pitch, g.Width, g.Coverage.begin() + y * g.Width);
        maxAdvance = std::max(maxAdvance, g.Advance);
        glyphs.push_back(std::move(g));
    }

    // Shelf packing in code order: rows of glyphs, each row as tall as its tallest glyph.
    std::vector<TGlyphBox> boxes;
    int32_t x = AtlasGap, y = AtlasGap, shelf = 0;
    for (const TRendered& g : glyphs) {
        if (x + g.Width + AtlasGap > AtlasWidth) {
            x = AtlasGap;
            y += shelf + AtlasGap;
            shelf = 0;
        }
        // A stretched draw never reaches its source's last column and row, so each box takes
        // one transparent column and row of the gap more, and the advance stays the same. The
        // row is left off where the ink already reaches the bottom of the line cell: the show
        // shades a glyph by where its box lies in the cell, and past the cell's bottom that
        // shade runs off the end of the gradient.
        const int32_t boxHeight = std::min(g.Height + 1, role.CellHeight - g.Top);
        boxes.push_back({g.Code, g.Top, x, y, g.Width + 1, boxHeight, g.Left,
                         g.Advance - g.Left - g.Width - 1 - role.ShowSpacing});
        x += g.Width + AtlasGap;
        shelf = std::max(shelf, g.Height);
    }
    const int32_t height = y + shelf + AtlasGap;

    font.Image.SetSize(AtlasWidth, height);
    font.Image.Clear(0x00FFFFFF);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const TRendered& g = glyphs[i];
        const TGlyphBox& b = boxes[i];
        for (int32_t gy = 0; gy < g.Height; ++gy) {
            TPixel* row = font.Image.ScanLine(b.Y + gy) + b.X;
            for (int32_t gx = 0; gx < g.Width; ++gx)
                row[gx] = (static_cast<TPixel>(g.Coverage[static_cast<size_t>(gy * g.Width + gx)]) << 24) |
                          0x00FFFFFF;
        }
    }
    font.Glyphs = boxes;
    font.FontWidth = maxAdvance;

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<font name=\"" + role.Name + "\" width=\"" + std::to_string(maxAdvance) + "\" height=\"" +
           std::to_string(role.CellHeight) + "\">\n";
    for (const TGlyphBox& b : boxes)
        xml += "  <item ascii=\"" + std::to_string(b.Code) + "\" top=\"" + std::to_string(b.Top) + "\" x=\"" +
               std::to_string(b.X) + "\" y=\"" + std::to_string(b.Y) + "\" width=\"" +
               std::to_string(b.Width) + "\" height=\"" + std::to_string(b.Height) + "\" leading=\"" +
               std::to_string(b.Leading) + "\" trailing=\"" + std::to_string(b.Trailing) + "\"/>\n";
    xml += "</font>\n";
    font.Descriptor = std::move(xml);
    return true;
}
