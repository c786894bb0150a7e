// The three title effects, built from presentation scripts under ScriptTarget:
// - letters: every glyph of the text becomes an image script that flies in from a start
//   offset at 8 times its size, one letter after the other, with eight fainter copies
//   following it a little later as a motion trail, and leaves towards an end offset;
// - slide: the text slides in horizontally, holds, and slides on;
// - zoom: the text grows from nothing, holds and shrinks away, with eight trail copies that
//   shrink onto it from 2.5 times its size as it appears.
//
// Fonts are indices into Fonts and are measured with their current Scale, GlyphSpacing and
// SpaceWidth. Each effect draws its drawing order from the program's one generator, so which
// overlapping title lies on top changes from run to run. Without ScriptTarget or without the
// font nothing is created.
#pragma once

#include <cstdint>
#include <string_view>

#include "content/fonts/EmuFonts.h"
#include "globals/Globals.h"
#include "math/FluxMatrix.h"
#include "math/Vectors2.h"

class TScriptObject;
class TSystemSurface;

// What AddLetterTitle hands through the font's glyph callback to SpawnLetter.
struct LetterParams {
    float BaseDelay = 0;  // seconds
    float FadeInTime = 0;
    float FadeOutTime = 0;
    float HoldTime = 0;
    float LetterStep = 0;    // seconds added to the delay per letter
    float LetterOffset = 0;  // delay accumulated so far
    int32_t NextOrder = 0;
    TPoint2 StartOffset{};
    TPoint2 EndOffset{};
};

// Lays the text out around centre (its corner on whole pixels) as the font would draw it and
// turns every glyph with a picture into a flying letter; spaces only advance the pen.
void AddLetterTitle(std::string_view Text, int32_t Font, TColorPair Colors, TPoint2 Centre,
                    TPoint2 StartOffset, TPoint2 EndOffset, float BaseDelay, float FadeInTime, float HoldTime,
                    float FadeOutTime, float LetterStep, float TextOpacity);

// The glyph callback of AddLetterTitle (UserData is its LetterParams): one letter and its
// eight trail copies, which vanish as soon as their fade-in ends.
void SpawnLetter(TTalvexFont& Font, TSystemSurface& Image, const TRect& SrcRect, const TRect& DestRect,
                 const TCornerColors& Colors, void* UserData);

// Centred on centre, entering from centre + (StartX, 0) and leaving to centre + (EndX, 0).
void AddSlideTitle(std::string_view Text, int32_t Font, TColorPair Colors, TPoint2 Centre, float Delay,
                   float FadeInTime, float HoldTime, float FadeOutTime, float StartX, float EndX);

// Centred on centre, zooming in from nothing over FadeTime and out again after HoldTime.
void AddZoomTitle(std::string_view Text, int32_t Font, TColorPair Colors, TPoint2 Centre, float Delay,
                  float FadeTime, float HoldTime);
