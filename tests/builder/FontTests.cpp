// The four fonts: each descriptor loads through the show's XML loader and font reader, every
// glyph lies inside its picture and its line cell, and the titles fit where the schedule puts
// them at the scale it draws them with.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "builder/FontBuilder.h"
#include "builder/ImageRecords.h"
#include "common/ShowStage.h"
#include "content/TalvexXML.h"
#include "content/fonts/EmuFonts.h"
#include "globals/Globals.h"
#include "streams/MemoryStreams.h"

namespace {

TMemoryStream StreamOf(const void* data, size_t size)
{
    TMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0);
    return stream;
}

// A font as the show holds it: its picture read by the surface reader, its descriptor read by
// the XML loader and the font's own descriptor reader.
struct TShowFont {
    TSystemSurface Image;
    TTalvexFonts Fonts;
    TTalvexFont* Font = nullptr;

    bool Load(const TFontRole& role)
    {
        TBuiltFont built;
        if (!BuildFont(role, built))
            return false;
        const std::vector<uint8_t> record = MakeImageRecord(built.Image, ImageFormatArgb);
        TMemoryStream image = StreamOf(record.data(), record.size());
        Image.LoadFromStream(image);
        TMemoryStream text = StreamOf(built.Descriptor.data(), built.Descriptor.size());
        const std::unique_ptr<TXMLNode> root = LoadXMLFromStream(text);
        Font = Fonts.Item(Fonts.AddFont());
        return root && Font->LoadDescriptor(*root);
    }
};

int32_t PresentGlyphs(const TTalvexFont& font)
{
    return static_cast<int32_t>(std::count_if(font.Glyphs.begin(), font.Glyphs.end(),
                                              [](const TFontGlyph& g) { return g.Present(); }));
}

}  // namespace

class ShowFont : public ::testing::TestWithParam<size_t> {};

TEST_P(ShowFont, GlyphsLieInsideTheirPictureAndLineCell)
{
    const TFontRole role = ShowFontRoles()[GetParam()];
    TShowFont show;
    ASSERT_TRUE(show.Load(role)) << role.FileName << " (a Debian font package)";
    const TTalvexFont& font = *show.Font;
    EXPECT_EQ(font.FontHeight, role.CellHeight);
    // Codes 33-126; the space advances by the show's SpaceWidth.
    EXPECT_EQ(PresentGlyphs(font), 94);
    for (int32_t code = 33; code <= 126; ++code) {
        const TFontGlyph& g = font.Glyphs[static_cast<size_t>(code)];
        SCOPED_TRACE(std::string(1, static_cast<char>(code)));
        ASSERT_TRUE(g.Present());
        EXPECT_GE(g.X, 0);
        EXPECT_GE(g.Y, 0);
        EXPECT_LE(g.X + g.Width, show.Image.Width);
        EXPECT_LE(g.Y + g.Height, show.Image.Height);
        // The box lies in the line cell: its shade is taken from where it lies there.
        EXPECT_GE(g.Top, 0);
        EXPECT_LE(g.Top + g.Height, font.FontHeight);
        // Where the cell has room, the box's last row is the transparent one that a stretched
        // draw never reaches.
        if (g.Top + g.Height < font.FontHeight) {
            for (int32_t x = 0; x < g.Width; ++x)
                EXPECT_EQ(show.Image.GetPixel(g.X + x, g.Y + g.Height - 1) >> 24, 0u);
        }
        for (int32_t y = 0; y < g.Height; ++y)
            EXPECT_EQ(show.Image.GetPixel(g.X + g.Width - 1, g.Y + y) >> 24, 0u);
        // With the show's spacing added the pen moves forward.
        EXPECT_GT(g.Leading + g.Width + g.Trailing + role.ShowSpacing, 0);
    }
    // The show's own check agrees: nothing reaches outside the picture.
    TTalvexFont copy(nullptr);
    copy.Glyphs = font.Glyphs;
    copy.DropGlyphsOutside(show.Image);
    EXPECT_EQ(PresentGlyphs(copy), 94);
    // Ink only inside the glyph rectangles.
    const auto at = [&](int32_t x, int32_t y) {
        return static_cast<size_t>(y) * static_cast<size_t>(show.Image.Width) + static_cast<size_t>(x);
    };
    std::vector<bool> covered(at(0, show.Image.Height));
    for (const TFontGlyph& g : font.Glyphs)
        for (int32_t y = g.Y; g.Present() && y < g.Y + g.Height; ++y)
            for (int32_t x = g.X; x < g.X + g.Width; ++x)
                covered[at(x, y)] = true;
    for (int32_t y = 0; y < show.Image.Height; ++y)
        for (int32_t x = 0; x < show.Image.Width; ++x)
            if (!covered[at(x, y)]) {
                ASSERT_EQ(show.Image.GetPixel(x, y) >> 24, 0u) << x << "," << y;
            }
}

INSTANTIATE_TEST_SUITE_P(All, ShowFont, ::testing::Range<size_t>(0, 4),
                         [](const auto& test) { return ShowFontRoles()[test.param].Name; });

// Descenders reach the bottom of the scrollers' line cell, so their bottom edge takes the
// gradient's last colour and not one beyond it (whose red would spill into the other channels).
TEST(ShowFonts, DescendersEndOnTheGradientsLastColour)
{
    TShowFont show;
    ASSERT_TRUE(show.Load(ShowFontRoles()[2]));
    TTalvexFont& font = *show.Font;
    ASSERT_EQ(font.FontHeight, 13);
    // The effect path hands over each glyph it finds a picture for among the surfaces.
    TSystemSurfaces pictures;
    pictures.Add(std::make_unique<TSystemSurface>(show.Image));
    font.ImageIndex = 0;
    TShowStage stage;
    stage.Set(Surfaces, &pictures);
    const TColorPair scroller{0xFFD00000, 0xFFFFE000};  // the scrolling sentences' colours
    std::vector<TCornerColors> drawn;
    font.TextOutEffect(
        {0, 0}, "gpqy", scroller, 1.0f,
        [](TTalvexFont&, TSystemSurface&, const TRect&, const TRect&, const TCornerColors& c, void* user) {
            static_cast<std::vector<TCornerColors>*>(user)->push_back(c);
        },
        &drawn);
    ASSERT_EQ(drawn.size(), 4u);
    for (const TCornerColors& c : drawn) {
        EXPECT_EQ(c[2], scroller.second);
        EXPECT_EQ(c[3], scroller.second);
    }
}

TEST(ShowFonts, TitlesFitWhereTheScheduleDrawsThem)
{
    std::map<std::string, TShowFont> fonts;
    for (const TFontRole& role : ShowFontRoles())
        ASSERT_TRUE(fonts[role.Name].Load(role)) << role.Name;
    // The titles part's settings: Scale 2 for all, its spacings and space widths.
    struct TSetting {
        const char* Font;
        float Spacing, Space;
    };
    for (const TSetting& s : {TSetting{"tahoma", -2, 4}, TSetting{"diskus", 0, 4},
                              TSetting{"benguiat", -2, 5}, TSetting{"smaller", -2, 4}}) {
        TTalvexFont& f = *fonts[s.Font].Font;
        f.Scale = 2.0f;
        f.GlyphSpacing = s.Spacing;
        f.SpaceWidth = s.Space;
    }
    // The rows the text's ink covers on screen when its line cell starts at `top`.
    auto inkRows = [&](const TTalvexFont& f, std::string_view text, float top) {
        int32_t first = 1 << 20, last = -(1 << 20);
        for (const char c : text)
            if (const TFontGlyph& g = f.Glyphs[static_cast<unsigned char>(c)]; g.Present()) {
                first =
                    std::min<int32_t>(first, static_cast<int32_t>(top + static_cast<float>(g.Top) * f.Scale));
                // The box's last row is transparent padding.
                last = std::max<int32_t>(
                    last, static_cast<int32_t>(top + static_cast<float>(g.Top + g.Height - 1) * f.Scale));
            }
        return std::make_pair(first, last);
    };
    struct TTitle {
        const char* Font;
        const char* Text;
        float X, Y;
    };
    const TTitle titles[] = {
        {"benguiat", "Ostrel", 78, 40}, {"benguiat", "Vessa", 78, 60},   {"tahoma", "presents", 80, 80},
        {"diskus", "Tarvo!", 80, 50},   {"benguiat", "Break", 80, 30},   {"benguiat", "this", 80, 50},
        {"benguiat", "thing!", 80, 70}, {"benguiat", "Credits", 80, 19}, {"tahoma", "Code", 81, 50},
        {"smaller", "Quillon", 81, 75}, {"tahoma", "Music", 81, 50},     {"smaller", "Dravik", 81, 75},
    };
    std::map<std::string, std::pair<int32_t, int32_t>> rows;
    for (const TTitle& t : titles) {
        const TTalvexFont& f = *fonts[t.Font].Font;
        const TPoint2 extent = f.TextExtent(t.Text);
        SCOPED_TRACE(t.Text);
        EXPECT_GE(t.X - extent.x / 2, 0.0f);
        EXPECT_LE(t.X + extent.x / 2, 160.0f);
        const auto ink = inkRows(f, t.Text, t.Y - extent.y / 2);
        EXPECT_GE(ink.first, 0);
        EXPECT_LE(ink.second, 100);
        rows[t.Text] = ink;
    }
    // Rows stacked 20 pixels apart keep clear of each other.
    for (auto [upper, lower] :
         {std::pair{"Ostrel", "Vessa"}, std::pair{"Break", "this"}, std::pair{"this", "thing!"}})
        EXPECT_LE(rows[upper].second, rows[lower].first) << upper << " / " << lower;
    // The scrollers' line cells start at y -4 and 74: all their ink is on the screen.
    const TTalvexFont& scroller = *fonts["benguiat"].Font;
    for (auto [text, top] : {std::pair{"This damn wall of plastic boxes is quite unstable!", -4.0f},
                             std::pair{"The demo loops, press Escape to exit at any time.", 74.0f}}) {
        const auto ink = inkRows(scroller, text, top);
        EXPECT_GE(ink.first, 0) << text;
        EXPECT_LE(ink.second, 100) << text;
    }
}
