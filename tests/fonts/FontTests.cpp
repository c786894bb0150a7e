#include "content/TalvexXML.h"
#include "content/fonts/EmuFonts.h"
#include "raster/EmuCore.h"
#include "surfaces/SystemSurfaces.h"

#include "common/ShowStage.h"
#include "platform/ProgramPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr TColorPair Pair{0xFFFF0000, 0xFF0000FF};  // red at the top of the cell, blue at the bottom

struct TItem {
    int32_t Ascii, Top, X, Y, Width, Height, Leading, Trailing;
};

std::unique_ptr<TXMLNode> Descriptor(int32_t height, const std::vector<TItem>& items)
{
    auto root = std::make_unique<TXMLNode>("font");
    root->AddField("width", "8");
    root->AddField("height", std::to_string(height));
    for (const TItem& i : items) {
        TXMLNode* n = root->AddChild("item");
        const std::pair<const char*, int32_t> fields[] = {{"ascii", i.Ascii},
                                                          {"top", i.Top},
                                                          {"x", i.X},
                                                          {"y", i.Y},
                                                          {"width", i.Width},
                                                          {"height", i.Height},
                                                          {"leading", i.Leading},
                                                          {"trailing", i.Trailing}};
        // Numbers go in as text, as they would arrive from a file, so LoadDescriptor has to parse
        // them here too.
        for (const auto& [name, value] : fields)
            n->AddField(name, std::to_string(value));
    }
    return root;
}

// A glyph in the image: 'A' a 7 x 10 picture 2 below the cell top, '<' a 3 x 3 one, 'F' the
// full 12-pixel cell.
const std::vector<TItem> Glyphs = {
    {'A', 2, 0, 0, 7, 10, 0, 1},
    {'<', 4, 8, 0, 3, 3, 1, 1},
    {'F', 0, 12, 0, 4, 12, 0, 0},
};

// Surfaces, a render target and one font whose image is white and opaque.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Render.SetSize(40, 30);
        // Opaque black is the background that later tests compare with to tell which pixels were
        // drawn.
        Render.Clear(0xFF000000);
        auto image = std::make_unique<TSystemSurface>();
        image->SetSize(32, 16);
        image->Clear(0xFFFFFFFF);
        image->Name = "tiny.image";
        SurfaceList.Add(std::move(image));
        Font = FontList.Item(FontList.AddFont());
        ASSERT_TRUE(Font->LoadDescriptor(*Descriptor(12, Glyphs)));
        // Points at the image added above, the first in the list. Tests that skip LoadFont have to
        // set this themselves, since no image name is looked up for them.
        Font->ImageIndex = 0;
    }

    struct TDrawn {
        TRect Src, Dest;
        TCornerColors Colors;
    };
    // The glyphs a text would draw, in order.
    std::vector<TDrawn> Layout(TPoint2 at, std::string_view text, float alpha = 1.0f,
                               TColorPair colours = Pair)
    {
        std::vector<TDrawn> drawn;
        // The callback captures nothing, so the vector reaches it through the last argument as an
        // untyped pointer. The cast inside must name exactly the type of drawn.
        Font->TextOutEffect(
            at, text, colours, alpha,
            [](TTalvexFont&, TSystemSurface&, const TRect& src, const TRect& dest, const TCornerColors& c,
               void* user) {
                static_cast<std::vector<TDrawn>*>(user)->push_back({src, dest, c});
            },
            &drawn);
        // Tag colours must not carry over into the next text, even when a tag was left open.
        EXPECT_TRUE(Font->ColorStack.empty());
        return drawn;
    }

    // Members are initialised in the order they are declared, so Stage has to stand before the
    // members that call Bind on it.
    TShowStage Stage;
    TSystemSurfaces& SurfaceList = Stage.Bind(Surfaces);
    TTalvexFonts& FontList = Stage.Bind(Fonts);
    TSystemSurface& Render = Stage.Bind(RenderSurface);
    TTalvexFont* Font = nullptr;
};

TEST_F(FontTest, CharactersWithoutGlyphsOnlyAdvance)
{
    Font->Scale = 1.5f;
    EXPECT_TRUE(Layout({0, 0}, "xyz").empty());
    EXPECT_FLOAT_EQ(Font->TextExtent("xyz").x, 3 * 5 * 1.5f);  // nothing taken back
    const std::vector<TDrawn> drawn = Layout({0, 0}, "xyA");
    ASSERT_EQ(drawn.size(), 1u);
    // Each missing character moves the pen by 5 * 1.5 = 7.5, so two of them put the glyph at 15.
    EXPECT_EQ(drawn[0].Dest.Left, 15);
}

TEST_F(FontTest, ScaleTwoExample)
{
    Font->Scale = 2;
    const std::vector<TDrawn> drawn = Layout({10.25f, 0}, "AA");
    ASSERT_EQ(drawn.size(), 2u);
    // The left edge 10.25 rounds to 10 and the top offset 2 doubles to 4. The 7 x 10 picture
    // becomes 14 x 20, which gives the right edge 24 and the bottom edge 24.
    EXPECT_EQ(drawn[0].Dest, (TRect{10, 4, 24, 24}));
    EXPECT_EQ(drawn[0].Src, (TRect{0, 0, 7, 10}));
    // The pen moves on by 2 * (7 + 1 - 1) = 14: 24.25 rounds to 24.
    EXPECT_EQ(drawn[1].Dest.Left, 24);
    // Two glyphs plus a 2 x 1 space, minus the spacing after the last glyph (-1 x 2).
    EXPECT_FLOAT_EQ(Font->TextExtent("A A").x, 2 * (7 + 1 - 1) + 10 + 2 * (7 + 1 - 1) + 2);
    // The height is the 12-pixel cell times the scale, not the height of the glyphs used.
    EXPECT_FLOAT_EQ(Font->TextExtent("A A").y, 24);
}

TEST_F(FontTest, TagMarkup)
{
    // Registered with a capital letter and used in lower case below, so the lookup has to ignore
    // case.
    FontList.AddTag("Green", {0xFF00FF00, 0xFF00FF00}, 7);
    const auto top = [](const TDrawn& d) { return d.Colors[0]; };

    // A closing tag with only the call's own pair leaves the pair in place.
    std::vector<TDrawn> d = Layout({0, 0}, "</>A");
    ASSERT_EQ(d.size(), 1u);
    // The picture starts 2 pixels down a 12-pixel cell, so its top edge lies 2/12 of the way from
    // the first colour to the second.
    EXPECT_EQ(top(d[0]), WideToColor(WideLerp(ColorToWide(Pair.first), ColorToWide(Pair.second), 2.0f / 12)));

    // A known tag pushes, the closing tag pops back to the pair; neither is drawn.
    d = Layout({0, 0}, "<green>A</>A");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(top(d[0]), 0xFF00FF00u);
    EXPECT_NE(top(d[1]), 0xFF00FF00u);
    // The first glyph advances 0 + 7 + 1 - 1 = 7 at scale 1, and the tags add nothing to that.
    EXPECT_EQ(d[1].Dest.Left, 7);

    // An unknown or empty tag is consumed and the text joins without a gap.
    for (const char* text : {"A<nosuch>A", "A<>A"}) {
        d = Layout({0, 0}, text);
        ASSERT_EQ(d.size(), 2u) << text;
        EXPECT_EQ(d[1].Dest.Left, 7) << text;
        EXPECT_FLOAT_EQ(Font->TextExtent(text).x, Font->TextExtent("AA").x) << text;
    }

    // "<" at the end, or without a ">" after it, is the glyph for "<".
    for (const char* text : {"A<", "A<A"}) {
        d = Layout({0, 0}, text);
        // The first text gives two glyphs and the second gives three, hence a lower bound instead
        // of an exact count.
        ASSERT_GE(d.size(), 2u) << text;
        EXPECT_EQ(d[1].Src, (TRect{8, 0, 11, 3})) << text;
    }
    // Without a glyph for "<" it advances like a space.
    Font->Glyphs['<'] = {};
    d = Layout({0, 0}, "<A");
    ASSERT_EQ(d.size(), 1u);
    // The same 5-unit advance that other characters without a glyph get.
    EXPECT_EQ(d[0].Dest.Left, 5);
}

TEST_F(FontTest, TagsAreFoundCaseInsensitivelyInTheSortedTable)
{
    FontList.AddTag("Zeta", {1, 2}, 1);
    FontList.AddTag("alpha", {3, 4}, 2);
    FontList.AddTag(std::string(300, 'M'), {5, 6}, 3);
    ASSERT_NE(FontList.FindTag("ALPHA"), nullptr);
    EXPECT_EQ(FontList.FindTag("ALPHA")->Value, 2);
    EXPECT_EQ(FontList.FindTag("zeta")->Value, 1);
    EXPECT_EQ(FontList.FindTag(std::string(256, 'm'))->Value, 3);  // both cut to 255
    EXPECT_EQ(FontList.FindTag("beta"), nullptr);
    // The lookups above have sorted the table and cleared the flag. The first entry is now
    // "alpha", although "Zeta" was added before it.
    EXPECT_FALSE(FontList.TagsDirty);
    EXPECT_EQ(FontList.Tags.front().Name, "alpha");
}

TEST_F(FontTest, AlphaIsRoundedAndClamped)
{
    const auto alphas = [&](float alpha) {
        const std::vector<TDrawn> d = Layout({0, 0}, "A", alpha);
        std::vector<uint32_t> a;
        // Takes the alpha byte of all four corners. If nothing was drawn, at(0) throws instead of
        // reading past an empty vector.
        for (uint32_t c : d.at(0).Colors)
            a.push_back(c >> 24);
        return a;
    };
    EXPECT_EQ(alphas(1.0f), std::vector<uint32_t>(4, 255));
    EXPECT_EQ(alphas(7.0f), std::vector<uint32_t>(4, 255));
    // A fully transparent text is still laid out and handed to the callback with alpha 0; it is
    // not dropped.
    EXPECT_EQ(alphas(0.0f), std::vector<uint32_t>(4, 0));
    EXPECT_EQ(alphas(-3.0f), std::vector<uint32_t>(4, 0));
    // 0.5 x 255 = 127.5 goes to the even 128.
    EXPECT_EQ(alphas(0.5f), std::vector<uint32_t>(4, ModulateAlpha(0xFFFFFFFF, 128) >> 24));
}

TEST_F(FontTest, FullCellGlyphGetsExactlyTheTopAndBottomColours)
{
    const std::vector<TDrawn> d = Layout({0, 0}, "F");
    ASSERT_EQ(d.size(), 1u);
    // The glyph spans the cell from 0/12 to 12/12, so no blending is left to do. The first two
    // corners are the upper ones and the last two the lower ones.
    EXPECT_EQ(d[0].Colors, (TCornerColors{Pair.first, Pair.first, Pair.second, Pair.second}));
}

TEST_F(FontTest, LaterItemWinsAndBadItemsAreSkipped)
{
    TTalvexFont& f = *FontList.Item(FontList.AddFont());
    std::unique_ptr<TXMLNode> root = Descriptor(10, {{'B', 1, 2, 3, 4, 5, 6, 7}, {'B', 9, 9, 9, 9, 9, 9, 9}});
    root->AddChild("item")->AddField("ascii", "300");
    root->AddChild("item")->AddField("ascii", "x1");
    root->AddChild("glyph")->AddField("ascii", "67");
    // Items that cannot be used do not make the whole descriptor fail.
    ASSERT_TRUE(f.LoadDescriptor(*root));
    EXPECT_EQ(f.Glyphs['B'].Top, 9);
    EXPECT_EQ(f.Glyphs['B'].Trailing, 9);
    // 67 is the code of 'C', but the element that carries it is called glyph, not item, and leaves
    // no glyph behind.
    EXPECT_FALSE(f.Glyphs['C'].Present());
    EXPECT_EQ(f.FontHeight, 10);
    EXPECT_EQ(f.FontWidth, 8);
}

TEST_F(FontTest, TextOutDrawsTheLaidOutGlyphsIntoItsTarget)
{
    const std::vector<TDrawn> layout = Layout({3.4f, 2}, "A<A", 0.75f);
    TSystemSurface want;
    want.CopyFrom(Render);
    for (const TDrawn& g : layout)
        DrawTexturedRect(want, *SurfaceList.Item(0), g.Dest, g.Src, g.Colors);
    Font->TextOut(Render, {3.4f, 2}, "A<A", 0.75f, Pair);
    EXPECT_TRUE(Font->ColorStack.empty());
    int32_t changed = 0;
    for (int32_t y = 0; y < Render.Height; ++y)
        for (int32_t x = 0; x < Render.Width; ++x) {
            ASSERT_EQ(Render.GetPixel(x, y), want.GetPixel(x, y)) << x << "," << y;
            changed += Render.GetPixel(x, y) != 0xFF000000u;
        }
    EXPECT_GT(changed, 7 * 10);
}

TEST_F(FontTest, CentredTextIsShiftedByHalfItsExtent)
{
    const TPoint2 e = Font->TextExtent("AA");
    const std::vector<TDrawn> d = Layout({20 - e.x * 0.5f, 15 - e.y * 0.5f}, "AA");
    Font->TextOutCentered(Render, {20, 15}, "AA", 1, Pair);
    TSystemSurface want;
    want.SetSize(Render.Width, Render.Height);
    want.Clear(0xFF000000);
    for (const TDrawn& g : d)
        DrawTexturedRect(want, *SurfaceList.Item(0), g.Dest, g.Src, g.Colors);
    for (int32_t y = 0; y < Render.Height; ++y)
        for (int32_t x = 0; x < Render.Width; ++x)
            ASSERT_EQ(Render.GetPixel(x, y), want.GetPixel(x, y)) << x << "," << y;
}

TEST_F(FontTest, NothingIsDrawnWithoutImage)
{
    Font->ImageIndex = 5;
    Font->TextOut(Render, {0, 0}, "AAA", 1, Pair);
    EXPECT_TRUE(Layout({0, 0}, "AAA").empty());
    for (int32_t y = 0; y < Render.Height; ++y)
        for (int32_t x = 0; x < Render.Width; ++x)
            ASSERT_EQ(Render.GetPixel(x, y), 0xFF000000u);
}

// LoadFont reads its descriptor through a link: a file beside the test program.
class FontFileTest : public FontTest {
protected:
    std::string Write(const std::string& text)
    {
        const std::string name =
            std::string("font-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";
        Path = ProgramFolder() + name;
        std::ofstream(Path) << text;
        return name;
    }
    void TearDown() override
    {
        std::filesystem::remove(Path);
        FontTest::TearDown();
    }
    std::string Path;
};

TEST_F(FontFileTest, LoadFontReadsTheDescriptorAndDropsGlyphsOutsideTheImage)
{
    // The image is 32 x 16. Code 66 ends at 28 + 5 = 33 and code 67 at 10 + 7 = 17, each one pixel
    // too far, and code 68 starts at -1. For code 69, x + width does not fit in 32 bits, so the
    // bounds check must not be fooled by a wrapped sum.
    const std::string link = Write(R"(<font width="8" height="12">
        <item ascii="65" top="0" x="0" y="0" width="7" height="10"/>
        <item ascii="66" top="0" x="28" y="0" width="5" height="10"/>
        <item ascii="67" top="0" x="0" y="10" width="4" height="7"/>
        <item ascii="68" top="0" x="-1" y="0" width="4" height="7"/>
        <item ascii="69" top="0" x="2147483647" y="0" width="2147483647" height="7"/>
      </font>)");
    const int32_t index = FontList.LoadFont(link, "TINY.image");
    // The fixture's font holds index 0. The image was found although its name is written in
    // another case.
    ASSERT_EQ(index, 1);
    const TTalvexFont& f = *FontList.Item(index);
    EXPECT_EQ(f.ImageIndex, 0);
    EXPECT_TRUE(f.Glyphs['A'].Present());
    for (char c : {'B', 'C', 'D', 'E'})
        EXPECT_FALSE(f.Glyphs[static_cast<uint8_t>(c)].Present()) << c;
}

TEST_F(FontFileTest, LoadFontFailsWithoutImageDescriptorOrCellHeight)
{
    // A usable descriptor, so the missing image is the one reason for the first failure below.
    const std::string good =
        Write(R"(<font width="8" height="12"><item ascii="65" width="1" height="1"/></font>)");
    EXPECT_EQ(FontList.LoadFont(good, "missing.image"), -1);
    EXPECT_EQ(FontList.LoadFont("no-such-descriptor.xml", "tiny.image"), -1);
    for (const char* root :
         {R"(<font width="8" height="0"/>)", R"(<font width="8" height="-3"/>)", R"(<font width="8"/>)"}) {
        // Rewrites the same file, so each pass loads a descriptor whose cell height is zero,
        // negative or absent.
        const std::string link = Write(root);
        EXPECT_EQ(FontList.LoadFont(link, "tiny.image"), -1) << root;
    }
    // A failed load must not leave a half-built font in the list.
    EXPECT_EQ(FontList.Count(), 1);  // only the fixture's own font
}

}  // namespace
