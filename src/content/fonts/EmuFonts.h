// Bitmap fonts. A font is a picture of glyphs (a surface in Surfaces) and a descriptor saying
// where each character's picture lies and how far the pen moves around it. Text is drawn
// glyph by glyph as textured rectangles into a target surface (RenderSurface unless one is
// named), modulated by a vertical two-colour gradient that runs over the font's line cell and
// by an overall alpha, and alpha-blended.
//
// Markup: "<name>" pushes the colours of the named tag (see TTalvexFonts::AddTag), "</>"
// pops them again; tags are never drawn. A "<" without a later ">" is an ordinary character.
//
// Every rounding to whole pixels is to the nearest integer with ties to even.
#pragma once

#include "math/FluxMatrix.h"
#include "raster/EmuTypeDef.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSystemSurface;
class TXMLNode;
class TTalvexFonts;
class TTalvexFont;

// In pixels of the font image. A glyph whose Width or Height is below 1 is absent.
struct TFontGlyph {
    int32_t Top = 0;    // offset of the picture below the top of the line cell
    int32_t X = 0;      // picture's left edge in the image
    int32_t Y = 0;      // picture's top edge in the image
    int32_t Width = 0;  // picture width, also the body advance
    int32_t Height = 0;
    int32_t Leading = 0;   // advance before the picture
    int32_t Trailing = 0;  // advance after the picture

    bool Present() const { return Width >= 1 && Height >= 1; }
};

// Colours at the top and the bottom of the line cell.
struct TColorEntry {
    TWideColor TopColor;
    TWideColor BottomColor;
    int32_t Value = 0;  // carried along, not used in drawing
};

struct TColorTag {
    std::string Name;   // lower case, at most 255 characters
    TColorPair Colors;  // top, bottom
    int32_t Value = 0;
};

// Called in place of drawing each glyph by TextOutEffect: the glyph's picture, where it would
// be drawn, and the four vertex colours it would be drawn with.
using TGlyphDrawEvent = void (*)(TTalvexFont& Font, TSystemSurface& Image, const TRect& SrcRect,
                                 const TRect& DestRect, const TCornerColors& Colors, void* UserData);

class TTalvexFont {
public:
    explicit TTalvexFont(TTalvexFonts* owner) : Owner(owner) {}
    TTalvexFont(const TTalvexFont&) = delete;
    TTalvexFont& operator=(const TTalvexFont&) = delete;

    TTalvexFonts* const Owner;  // for tag lookups
    std::array<TFontGlyph, 256> Glyphs{};
    int32_t ImageIndex = -1;              // in Surfaces; -1 until LoadFont succeeds
    std::vector<TColorEntry> ColorStack;  // last in, first out
    int32_t FontWidth = 0;                // stored, not used
    int32_t FontHeight = 0;               // the line cell the colour gradient runs over
    float Scale = 1.0f;                   // multiplies every advance, offset and destination size
    float GlyphSpacing = -1.0f;           // added after every drawn glyph
    float SpaceWidth = 5.0f;              // advance of a character without a glyph
    bool DescriptorComplete = true;       // false when its descriptor was cut off or broken

    // Fills the glyph table from a descriptor document; false when there is none or when its
    // root has no positive "height" (the colour gradient would be undefined).
    bool LoadDescriptor(std::string_view Link);
    bool LoadDescriptor(const TXMLNode& Root);

    void ClearColors() { ColorStack.clear(); }
    void PushColors(TColorPair Colors, int32_t Value);
    void PopColors()
    {
        if (!ColorStack.empty())
            ColorStack.pop_back();
    }
    const TColorEntry* TopColors() const { return ColorStack.empty() ? nullptr : &ColorStack.back(); }

    // Width and height the text takes; the spacing after the last drawn glyph is taken back.
    TPoint2 TextExtent(std::string_view Text) const;
    // Draws with whatever ColorStack holds into Target: nothing without an image.
    void DrawText(TSystemSurface& Target, TPoint2 Position, std::string_view Text, float Alpha);
    // Draws in Colors alone (tags in the text still apply), then empties ColorStack.
    void TextOut(TSystemSurface& Target, TPoint2 Position, std::string_view Text, float Alpha,
                 TColorPair Colors);
    void TextOutCentered(TSystemSurface& Target, TPoint2 Position, std::string_view Text, float Alpha,
                         TColorPair Colors);
    void TextOutEffect(TPoint2 Position, std::string_view Text, TColorPair Colors, float Alpha,
                       TGlyphDrawEvent Callback, void* UserData);

    // If a tag starts at index p, consumes it (moving p past its ">") and, unless measuring,
    // applies it to ColorStack.
    bool ParseTag(std::string_view Text, size_t& p, bool Measuring);

    // Absents every glyph whose picture does not lie wholly inside the image.
    void DropGlyphsOutside(const TSystemSurface& Image);

private:
    // Index just past the ">" of a tag starting at p, or 0 when none starts there.
    static size_t TagEnd(std::string_view Text, size_t p);
    template <class GlyphAction>
    void LayOut(TPoint2 Position, std::string_view Text, float Alpha, GlyphAction&& action);
};

class TTalvexFonts {
public:
    TTalvexFonts() = default;
    ~TTalvexFonts() { RemoveAll(); }
    TTalvexFonts(const TTalvexFonts&) = delete;
    TTalvexFonts& operator=(const TTalvexFonts&) = delete;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    TTalvexFont* Item(int32_t index) const
    {
        return index < 0 || index >= Count() ? nullptr : Items[static_cast<size_t>(index)].get();
    }
    int32_t AddFont();
    void Remove(int32_t index);
    void RemoveAll() { Items.clear(); }

    // The font's index, or -1 (nothing added) when the image is not in Surfaces or the
    // descriptor cannot be loaded. Glyphs reaching outside the image are dropped.
    int32_t LoadFont(std::string_view Link, const std::string& ImageName);

    // Appends a colour tag under its lower-cased name (cut to 255 characters).
    void AddTag(std::string_view Name, TColorPair Colors, int32_t Value);
    // The tag of that name (compared lower-cased), or null.
    const TColorTag* FindTag(std::string_view Name);

    std::vector<std::unique_ptr<TTalvexFont>> Items;
    std::vector<TColorTag> Tags;
    bool TagsDirty = false;
};
