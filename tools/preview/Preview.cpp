// tarvo-preview OUTDIR: pictures of the content to look at. For each font its atlas
// (enlarged, over dark grey, with every glyph's line cell outlined).
#include <cstdio>
#include <filesystem>
#include <string>

#include "builder/FontBuilder.h"
#include "common/PngWriter.h"

namespace {

// Nearest-neighbour enlargement of the glyph coverage over a background.
TSystemSurface Enlarge(const TSystemSurface& source, int32_t factor, TPixel background)
{
    TSystemSurface out;
    out.SetSize(source.Width * factor, source.Height * factor);
    for (int32_t y = 0; y < out.Height; ++y)
        for (int32_t x = 0; x < out.Width; ++x) {
            const TPixel p = source.GetPixel(x / factor, y / factor);
            const uint32_t a = p >> 24;
            uint32_t c = 0;
            for (int s = 0; s < 24; s += 8)
                c |= (((p >> s & 255) * a + (background >> s & 255) * (255 - a)) / 255) << s;
            out.ScanLine(y)[x] = 0xFF000000u | c;
        }
    return out;
}

bool WriteFontAtlas(const std::string& dir, const TFontRole& role)
{
    TBuiltFont font;
    if (!BuildFont(role, font))
        return false;
    constexpr int32_t factor = 4;
    TSystemSurface big = Enlarge(font.Image, factor, 0x202020);
    // Each glyph's line cell (Top above it, the descriptor's height) in dark red.
    for (const TGlyphBox& g : font.Glyphs) {
        const int32_t top = (g.Y - g.Top) * factor, bottom = (g.Y - g.Top + role.CellHeight) * factor - 1;
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x : {g.X * factor - 1, (g.X + g.Width) * factor})
                if (TPixel* row = big.ScanLine(y); row && x >= 0 && x < big.Width && (row[x] & 0xFFFFFF) == 0x202020)
                    row[x] = 0xFF700000;
    }
    return WritePng(dir + "/font-" + role.Name + "-atlas.png", big);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvo-preview OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    bool ok = true;
    for (const TFontRole& role : ShowFontRoles())
        ok = WriteFontAtlas(dir, role) && ok;
    return ok ? 0 : 1;
}
