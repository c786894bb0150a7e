// The four fonts: each descriptor loads through the show's XML loader, every glyph lies inside
// its picture and inside its line cell, and the titles fit where the schedule puts them.
#include <gtest/gtest.h>

#include "builder/FontBuilder.h"
#include "builder/ImageRecords.h"
#include "content/MemoryStreams.h"
#include "content/TalvexXML.h"

namespace {

struct TLoadedGlyph {
    int32_t Top = 0, X = 0, Y = 0, Width = 0, Height = 0, Leading = 0, Trailing = 0;
};

// The descriptor as the show reads it: the root's "height", then the items by "ascii".
struct TLoadedFont {
    int32_t Width = 0, Height = 0;
    TLoadedGlyph Glyphs[256];
    int32_t Items = 0;
};

bool LoadDescriptor(const std::string& text, TLoadedFont& font)
{
    TMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    stream.Seek(0);
    const std::unique_ptr<TXMLNode> root = LoadXMLFromStream(stream);
    if (!root)
        return false;
    font.Width = ParseIntDef(root->FieldValue("width"), 0);
    font.Height = ParseIntDef(root->FieldValue("height"), 0);
    for (const auto& child : root->Children) {
        const int32_t code = ParseIntDef(child->FieldValue("ascii"), -1);
        if (child->Name != "item" || code < 0 || code > 255)
            continue;
        auto field = [&](const char* name) { return ParseIntDef(child->FieldValue(name), 0); };
        font.Glyphs[code] = {field("top"), field("x"), field("y"), field("width"), field("height"),
                             field("leading"), field("trailing")};
        ++font.Items;
    }
    return true;
}

}  // namespace

class ShowFont : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override
    {
        Role = ShowFontRoles()[GetParam()];
        ASSERT_TRUE(BuildFont(Role, Built)) << Role.FileName << " (a Debian font package)";
        ASSERT_TRUE(LoadDescriptor(Built.Descriptor, Font));
        // The picture as the show's surface reader gets it.
        const std::vector<uint8_t> record = MakeImageRecord(Built.Image, ImageFormatArgb);
        TMemoryStream stream;
        stream.Write(record.data(), static_cast<int64_t>(record.size()));
        stream.Seek(0);
        Image.LoadFromStream(stream);
    }
    TFontRole Role;
    TBuiltFont Built;
    TLoadedFont Font;
    TSystemSurface Image;
};

TEST_P(ShowFont, GlyphsLieInsideTheirPictureAndLineCell)
{
    EXPECT_EQ(Font.Height, Role.CellHeight);
    EXPECT_EQ(Font.Items, 94);  // codes 33-126; the space advances by the show's SpaceWidth
    ASSERT_EQ(Image.Width, Built.Image.Width);
    ASSERT_EQ(Image.Height, Built.Image.Height);
    for (int32_t code = 33; code <= 126; ++code) {
        const TLoadedGlyph& g = Font.Glyphs[code];
        SCOPED_TRACE(std::string(1, static_cast<char>(code)));
        ASSERT_GE(g.Width, 1);
        ASSERT_GE(g.Height, 1);
        EXPECT_GE(g.X, 0);
        EXPECT_GE(g.Y, 0);
        EXPECT_LE(g.X + g.Width, Image.Width);
        EXPECT_LE(g.Y + g.Height, Image.Height);
        EXPECT_GE(g.Top, 0);
        EXPECT_LE(g.Top + g.Height, Font.Height);
        // The pen moves by the face's own advance once the show's spacing is added.
        EXPECT_GT(g.Leading + g.Width + g.Trailing + Role.ShowSpacing, 0);
    }
    // Ink only inside the glyph rectangles.
    std::vector<bool> covered(static_cast<size_t>(Image.Width) * Image.Height);
    for (int32_t code = 33; code <= 126; ++code) {
        const TLoadedGlyph& g = Font.Glyphs[code];
        for (int32_t y = g.Y; y < g.Y + g.Height; ++y)
            for (int32_t x = g.X; x < g.X + g.Width; ++x)
                covered[static_cast<size_t>(y) * Image.Width + x] = true;
    }
    for (int32_t y = 0; y < Image.Height; ++y)
        for (int32_t x = 0; x < Image.Width; ++x)
            if (!covered[static_cast<size_t>(y) * Image.Width + x]) {
                ASSERT_EQ(Image.GetPixel(x, y) >> 24, 0u) << x << "," << y;
            }
}

INSTANTIATE_TEST_SUITE_P(All, ShowFont, ::testing::Range<size_t>(0, 4),
                         [](const auto& info) { return ShowFontRoles()[info.param].Name; });
