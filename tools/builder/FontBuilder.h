// Bitmap fonts for the titles: every glyph of codes 33-126 rendered with FreeType as white
// pixels whose alpha is the coverage, packed into one picture, and a descriptor that says
// where each glyph lies and how far the pen moves (root "font" with "width" and "height", one
// "item" per glyph with "ascii", "top", "x", "y", "width", "height", "leading", "trailing").
//
// The show draws each font with a fixed extra spacing after every glyph (GlyphSpacing, often
// -2 pixels); a glyph's trailing advance gives that back, so the pen moves by the face's own
// advance. The space has no glyph: the show advances it by its own SpaceWidth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "surfaces/SystemSurfaces.h"

struct TFontRole {
    std::string Name;      // record names: Name + ".image", Name + ".xml"
    std::string FileName;  // font file of a Debian package, found under /usr/share/fonts
    double PixelSize;      // em size in pixels
    int32_t CellHeight;    // the line cell: FontHeight of the descriptor
    int32_t Baseline;      // baseline row inside the cell
    int32_t ShowSpacing;   // the GlyphSpacing the show draws this font with
};

// The four fonts of the show, sized for titles drawn at Scale 2 on the 160 x 100 picture.
const std::vector<TFontRole>& ShowFontRoles();

struct TGlyphBox {
    int32_t Code, Top, X, Y, Width, Height, Leading, Trailing;
};

struct TBuiltFont {
    TSystemSurface Image;
    std::vector<TGlyphBox> Glyphs;
    int32_t FontWidth = 0;
    std::string Descriptor;  // the XML text
};

// False when the font file is missing or FreeType cannot read it.
bool BuildFont(const TFontRole& role, TBuiltFont& font);
