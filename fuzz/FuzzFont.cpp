// Font descriptors on arbitrary bytes: the descriptor is read by the XML loader and the font's
// reader, its glyphs are checked against a fixed picture as loading does, and a text with colour
// tags is measured and drawn at several scales, straight and through the glyph effect. Glyph
// rectangles and cell positions are the descriptor's to choose, so this reaches every
// conversion in the layout.
#include "app/ShowSettings.h"
#include "content/TalvexXML.h"
#include "content/fonts/EmuFonts.h"
#include "globals/Globals.h"
#include "raster/EmuCore.h"
#include "streams/MemoryStreams.h"
#include "surfaces/SystemSurfaces.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace {

// The picture the glyphs are cut from, a render target and a tag list, made once.
struct TStage {
    TSystemSurfaces Pictures;
    TSystemSurface Target;
    TTalvexFonts FontList;
    TStage()
    {
        auto picture = std::make_unique<TSystemSurface>();
        picture->SetSize(256, 96);
        for (int32_t y = 0; y < picture->Height; ++y)
            for (int32_t x = 0; x < picture->Width; ++x)
                picture->ScanLine(y)[x] = static_cast<TPixel>((x * 7 + y * 13) & 255) << 24 | 0x00FFFFFF;
        Pictures.Add(std::move(picture));
        Target.SetSize(RenderWidth, RenderHeight);
        FontList.AddTag("green", {0xFF00D000, 0xFF80FF80}, 1);
        FontList.AddTag("white", {0xFFFFFFFF, 0xFFFFFFFF}, 2);
        Surfaces = &Pictures;
        RenderSurface = &Target;
        Fonts = &FontList;
    }
};

void DrawGlyph(TTalvexFont&, TSystemSurface& image, const TRect& src, const TRect& dest,
               const TCornerColors& colours, void* target)
{
    DrawTexturedRect(*static_cast<TSystemSurface*>(target), image, dest, src, colours);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TStage* stage = new TStage;
    TMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0);
    const std::unique_ptr<TXMLNode> root = LoadXMLFromStream(stream);
    if (!root)
        return 0;
    TTalvexFont font(&stage->FontList);
    if (!font.LoadDescriptor(*root))
        return 0;
    TSystemSurface& picture = *stage->Pictures.Item(0);
    font.DropGlyphsOutside(picture);
    font.ImageIndex = 0;
    constexpr std::string_view text = "Tarvo! <green>gpqy</> <white>AZaz09<nosuch>!~</></> {|}<";
    for (const float scale : {0.5f, 1.0f, 2.0f, 3.75f}) {
        font.Scale = scale;
        font.TextExtent(text);
        font.TextOutCentered(stage->Target, {80, 50}, text, 0.8f, {0xFFD00000, 0xFFFFE000});
        font.TextOutEffect({-20, 30}, text, {0xFF102030, 0xFFFFFFFF}, 1.0f, DrawGlyph, &stage->Target);
    }
    return 0;
}
