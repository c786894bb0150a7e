/*
 * Turns a glyph descriptor into a 256-entry table indexed by byte value, then lays text out
 * against it. Drawing and the glyph callback share one walk, LayOut, which follows the pen,
 * applies markup to ColorStack and hands each visible glyph's rectangles and corner colours to the
 * action it was given; measuring is a separate walk that leaves the colours alone. ColorStack is
 * per-font state, so whatever it holds when LayOut starts decides the colours. Fonts resolve
 * markup names through their owner's tag list, which is sorted lazily on lookup.
 */
#include "content/fonts/EmuFonts.h"

#include "content/AsciiCase.h"
#include "content/IntegerText.h"
#include "content/TalvexLinks.h"
#include "content/TalvexXML.h"
#include "globals/Globals.h"
#include "raster/EmuCore.h"
#include "surfaces/SystemSurfaces.h"

#include <algorithm>
#include <cmath>

namespace {

// Applied both when a tag is stored and when markup is looked up, so a 300-character name in a
// text still matches its tag on the first 255.
constexpr size_t MaxNameLength = 255;

// Nearest whole number, ties to even. Content can put a glyph anywhere, so the result is held
// to +-2^29, far outside any surface, where a rectangle's left + width cannot overflow.
int32_t Nearest(double v)
{
    constexpr double Limit = 536870912.0;
    // NaN passes through clamp unchanged and converting it to an integer is undefined, hence the
    // separate test. With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    return std::isnan(r) ? 0 : static_cast<int32_t>(std::clamp(r, -Limit, Limit));
}

std::string LowerName(std::string_view name) { return LowerAscii(name.substr(0, MaxNameLength)); }

// Adds an advance to the pen, formed in double and stored as the 32-bit pen.
void Advance(float& pen, double by) { pen = static_cast<float>(pen + by); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTalvexFont

bool TTalvexFont::LoadDescriptor(std::string_view Link)
{
    const std::unique_ptr<TXMLNode> root = LoadXMLFromLink(Link);
    if (!root)
        return false;
    // A cut-off document does not fail the load by itself: the items read before the break are
    // used, and this flag is the only sign of it.
    DescriptorComplete = root->Complete;
    return LoadDescriptor(*root);
}

bool TTalvexFont::LoadDescriptor(const TXMLNode& Root)
{
    FontWidth = ParseIntDef(Root.FieldValue("width"), 0);
    FontHeight = ParseIntDef(Root.FieldValue("height"), 0);
    // Checked before any glyph is stored, so a refused descriptor leaves the table as it was.
    if (FontHeight <= 0)
        return false;
    for (const std::unique_ptr<TXMLNode>& item : Root.Children) {
        if (item->Name != "item")
            continue;
        // The -1 default makes an item without a usable code fall out at the range check instead
        // of landing on character 0. When two items name the same code, the later one wins.
        const int32_t code = ParseIntDef(item->FieldValue("ascii"), -1);
        if (code < 0 || code > 255)
            continue;
        const auto field = [&item](const char* name) { return ParseIntDef(item->FieldValue(name), 0); };
        Glyphs[static_cast<size_t>(code)] = {field("top"),     field("x"),      field("y"),
                                             field("width"),   field("height"), field("leading"),
                                             field("trailing")};
    }
    return true;
}

void TTalvexFont::DropGlyphsOutside(const TSystemSurface& Image)
{
    for (TFontGlyph& g : Glyphs) {
        if (!g.Present())
            continue;
        // The sums are formed in 64 bits because X and Width come straight from the descriptor and
        // could overflow 32. A glyph ending exactly on the image's edge is kept: X 90 with Width
        // 10 fits an image 100 wide.
        const bool inside = g.X >= 0 && g.Y >= 0 && static_cast<int64_t>(g.X) + g.Width <= Image.Width &&
                            static_cast<int64_t>(g.Y) + g.Height <= Image.Height;
        if (!inside)
            g = TFontGlyph{};
    }
}

void TTalvexFont::PushColors(TColorPair Colors, int32_t Value)
{
    ColorStack.push_back({ColorToWide(Colors.first), ColorToWide(Colors.second), Value});
}

size_t TTalvexFont::TagEnd(std::string_view Text, size_t p)
{
    if (p + 1 >= Text.size() || Text[p] != '<')
        return 0;
    const size_t close = Text.find('>', p + 1);
    return close == std::string_view::npos ? 0 : close + 1;
}

bool TTalvexFont::ParseTag(std::string_view Text, size_t& p, bool Measuring)
{
    const size_t end = TagEnd(Text, p);
    if (end == 0)
        return false;
    // The name is what lies between the brackets: for "<red>" at p = 0, end is 5 and the length 3.
    // It views Text, so moving p afterwards does not disturb it.
    const std::string_view name = Text.substr(p + 1, std::min(end - p - 2, MaxNameLength));
    p = end;
    if (Measuring)
        return true;
    // Only the exact name "/" pops; "</red>" is looked up as a tag called "/red". An unknown or
    // empty name is still consumed but changes no colours.
    if (name == "/") {
        // The call's own colours at the bottom are never popped by markup.
        if (ColorStack.size() > 1)
            PopColors();
    } else if (!name.empty() && Owner) {
        if (const TColorTag* tag = Owner->FindTag(name))
            PushColors(tag->Colors, tag->Value);
    }
    return true;
}

TPoint2 TTalvexFont::TextExtent(std::string_view Text) const
{
    float width = 0, last = 0;
    for (size_t p = 0; p < Text.size();) {
        // TagEnd is used instead of ParseTag because this method is const and must not touch
        // ColorStack.
        if (const size_t end = TagEnd(Text, p)) {
            p = end;
            continue;
        }
        const TFontGlyph& g = Glyphs[static_cast<uint8_t>(Text[p])];
        if (!g.Present()) {
            Advance(width, static_cast<double>(SpaceWidth) * Scale);
        } else {
            Advance(width, (static_cast<double>(g.Width) + g.Leading + g.Trailing + GlyphSpacing) * Scale);
            // Remembers the spacing of the latest drawn glyph, for the subtraction at the end. Two
            // glyphs of width 10, leading 1 and trailing 1 with spacing -1 advance 11 each; taking
            // back the last -1 gives 23, the true right edge.
            last = static_cast<float>(static_cast<double>(GlyphSpacing) * Scale);
        }
        ++p;
    }
    return {static_cast<float>(static_cast<double>(width) - last),
            static_cast<float>(static_cast<double>(FontHeight) * Scale)};
}

// The one walk over a text shared by drawing and the glyph effect: tags, pen advances,
// rectangles and vertex colours; action(image, src, dest, colours) gets each glyph.
template <class GlyphAction>
void TTalvexFont::LayOut(TPoint2 Position, std::string_view Text, float Alpha, GlyphAction&& action)
{
    float pen = Position.x;
    // An Alpha of 0.5 becomes 127.5 and rounds to 128; values outside 0 to 1 are clamped, and NaN
    // ends up as 0, fully transparent.
    const double a = std::clamp(std::nearbyint(static_cast<double>(Alpha) * 255), 0.0, 255.0);
    const auto alpha = static_cast<uint8_t>(std::isnan(a) ? 0 : a);
    // Where a glyph's edge falls in the line cell; a font without a cell height (which
    // loading refuses) would draw in its top colour.
    const auto cell = [this](double y) { return FontHeight > 0 ? static_cast<float>(y / FontHeight) : 0.0f; };
    for (size_t p = 0; p < Text.size();) {
        if (Text[p] == '<' && ParseTag(Text, p, false))
            continue;
        // The cast matters where char is signed: bytes from 128 up would otherwise become huge
        // indexes. Each byte is one character here.
        const TFontGlyph& g = Glyphs[static_cast<uint8_t>(Text[p])];
        // Fetched anew for each character, since a tag may have pushed or popped in between and a
        // push can move the vector's storage.
        const TColorEntry* c = TopColors();
        ++p;
        if (!g.Present() || !c) {
            Advance(pen, static_cast<double>(SpaceWidth) * Scale);
            continue;
        }
        Advance(pen, static_cast<double>(g.Leading) * Scale);
        // Only the rectangle is rounded; the pen keeps its fraction, so rounding errors do not add
        // up along the line. Width is rounded apart from left, so a glyph has the same size
        // wherever it falls.
        const int32_t left = Nearest(pen);
        const int32_t top = Nearest(static_cast<double>(g.Top) * Scale + Position.y);
        const TRect dest{left, top, left + Nearest(static_cast<double>(g.Width) * Scale),
                         top + Nearest(static_cast<double>(g.Height) * Scale)};
        const TRect src{g.X, g.Y, g.X + g.Width, g.Y + g.Height};
        // The gradient belongs to the line cell, not to the glyph: with FontHeight 20, a glyph at
        // Top 5 and 10 high runs from 0.25 to 0.75 of the way between the two colours.
        const uint32_t topColour = WideToColor(WideLerp(c->TopColor, c->BottomColor, cell(g.Top)));
        const uint32_t bottomColour =
            WideToColor(WideLerp(c->TopColor, c->BottomColor, cell(static_cast<double>(g.Top) + g.Height)));
        action(src, dest,
               ColorsWithAlpha(topColour, topColour, bottomColour, bottomColour, alpha, alpha, alpha, alpha));
        Advance(pen, (static_cast<double>(g.Width) + g.Trailing + GlyphSpacing) * Scale);
    }
}

void TTalvexFont::DrawText(TSystemSurface& Target, TPoint2 Position, std::string_view Text, float Alpha)
{
    TSystemSurface* image = Surfaces ? Surfaces->Item(ImageIndex) : nullptr;
    if (!image)
        return;
    LayOut(Position, Text, Alpha, [&](const TRect& src, const TRect& dest, const TCornerColors& colours) {
        DrawTexturedRect(Target, *image, dest, src, colours);
    });
}

void TTalvexFont::TextOut(TSystemSurface& Target, TPoint2 Position, std::string_view Text, float Alpha,
                          TColorPair Colors)
{
    // Leftover colours from earlier pushes are dropped first, so Colors becomes the bottom entry
    // that "</>" cannot remove.
    ClearColors();
    PushColors(Colors, 0);
    DrawText(Target, Position, Text, Alpha);
    ClearColors();
}

void TTalvexFont::TextOutCentered(TSystemSurface& Target, TPoint2 Position, std::string_view Text,
                                  float Alpha, TColorPair Colors)
{
    // Centres on both axes, with the height being one line cell whatever the text. An extent of 23
    // by 20 around (100, 50) starts at (88.5, 40); rounding to pixels is left to LayOut.
    const TPoint2 extent = TextExtent(Text);
    TextOut(Target,
            {static_cast<float>(Position.x - static_cast<double>(extent.x) * 0.5),
             static_cast<float>(Position.y - static_cast<double>(extent.y) * 0.5)},
            Text, Alpha, Colors);
}

void TTalvexFont::TextOutEffect(TPoint2 Position, std::string_view Text, TColorPair Colors, float Alpha,
                                TGlyphDrawEvent Callback, void* UserData)
{
    TSystemSurface* image = Surfaces ? Surfaces->Item(ImageIndex) : nullptr;
    // Leaves before ColorStack is touched, so a call without an image or callback keeps the
    // colours already pushed.
    if (!image || !Callback)
        return;
    ClearColors();
    PushColors(Colors, 0);
    LayOut(Position, Text, Alpha, [&](const TRect& src, const TRect& dest, const TCornerColors& colours) {
        Callback(*this, *image, src, dest, colours, UserData);
    });
    ClearColors();
}

// ---------------------------------------------------------------------------------------------
// TTalvexFonts

int32_t TTalvexFonts::AddFont()
{
    Items.push_back(std::make_unique<TTalvexFont>(this));
    return Count() - 1;
}

void TTalvexFonts::Remove(int32_t index)
{
    // Fonts behind the removed one move down by one, so indexes held for them no longer fit. An
    // index out of range is ignored.
    if (index >= 0 && index < Count())
        Items.erase(Items.begin() + index);
}

int32_t TTalvexFonts::LoadFont(std::string_view Link, const std::string& ImageName)
{
    // The image is resolved before a font is added, so an unknown name leaves the list unchanged.
    // If the descriptor fails later, the font removed is the last one and no other index shifts.
    const int32_t image = Surfaces ? Surfaces->IndexOf(ImageName) : -1;
    if (image < 0)
        return -1;
    const int32_t index = AddFont();
    TTalvexFont& font = *Item(index);
    if (!font.LoadDescriptor(Link)) {
        Remove(index);
        return -1;
    }
    // The rasterizer reads the picture without bounds checks: a glyph reaching outside the
    // image must never get there.
    font.DropGlyphsOutside(*Surfaces->Item(image));
    font.ImageIndex = image;
    return index;
}

void TTalvexFonts::AddTag(std::string_view Name, TColorPair Colors, int32_t Value)
{
    Tags.push_back({LowerName(Name), Colors, Value});
    TagsDirty = true;
}

const TColorTag* TTalvexFonts::FindTag(std::string_view Name)
{
    const std::string key = LowerName(Name);
    if (TagsDirty) {
        // The stable sort keeps tags of equal name in the order they were added, and lower_bound
        // finds the first of them, so the earliest added tag wins. The returned pointer goes into
        // Tags and holds only until that vector is next changed or sorted.
        std::stable_sort(Tags.begin(), Tags.end(),
                         [](const TColorTag& a, const TColorTag& b) { return a.Name < b.Name; });
        TagsDirty = false;
    }
    const auto it = std::lower_bound(Tags.begin(), Tags.end(), key,
                                     [](const TColorTag& t, const std::string& k) { return t.Name < k; });
    return it != Tags.end() && it->Name == key ? &*it : nullptr;
}
