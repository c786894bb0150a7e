#include "scripts/CommonScriptHelpers.h"

#include "globals/Globals.h"
#include "scripts/CommonScripts.h"

#include <cmath>

namespace {

constexpr int32_t TrailCopies = 8;
constexpr float TrailOpacity = 0.2f;
constexpr float LetterStartScale = 8.0f;
constexpr float ZoomTrailStartScale = 2.5f;

// A drawing order in 0 ... 65535: the top half of one draw, whose bits are all uniform.
int32_t RandomOrder() { return static_cast<int32_t>(Random() >> 16); }

// A value formed in double, stored as the scripts' 32-bit fields.
float Single(double value) { return static_cast<float>(value); }

bool IsOdd(float v) { return std::fmod(std::nearbyint(static_cast<double>(v)), 2.0) != 0; }

// A text whose width (or height) is an odd number of pixels, centred on a whole pixel, would
// start half-way between two pixels and have its glyphs rounded one way or the other; half a
// pixel to the right (or down) puts its edges on whole pixels.
TPoint2 PixelCentre(const TTalvexFont& font, std::string_view text, TPoint2 centre)
{
    const TPoint2 extent = font.TextExtent(text);
    if (IsOdd(extent.x))
        centre.x = Single(centre.x + 0.5);
    if (IsOdd(extent.y))
        centre.y = Single(centre.y + 0.5);
    return centre;
}

TTitleScript* NewTitle(std::string_view text, int32_t font, TColorPair colours, TPoint2 centre, int32_t order)
{
    auto* title = NewScript<TTitleScript>(ScriptTarget);
    title->Text = text;
    title->FontIndex = font;
    title->Colors = colours;
    title->StartPos = title->HoldPos = title->EndPos = centre;
    title->SetOrder(order);
    return title;
}

TTalvexFont* TitleFont(int32_t font) { return ScriptTarget && Fonts ? Fonts->Item(font) : nullptr; }

}  // namespace

void AddLetterTitle(std::string_view Text, int32_t Font, TColorPair Colors, TPoint2 Centre,
                    TPoint2 StartOffset, TPoint2 EndOffset, float BaseDelay, float FadeInTime, float HoldTime,
                    float FadeOutTime, float LetterStep, float TextOpacity)
{
    TTalvexFont* font = TitleFont(Font);
    if (!font)
        return;
    const TPoint2 extent = font->TextExtent(Text);
    const TPoint2 corner{Single(Centre.x - std::nearbyint(extent.x * 0.5)),
                         Single(Centre.y - std::nearbyint(extent.y * 0.5))};
    LetterParams params{BaseDelay, FadeInTime,    FadeOutTime, HoldTime, LetterStep,
                        0,         RandomOrder(), StartOffset, EndOffset};
    font->TextOutEffect(corner, Text, Colors, TextOpacity, SpawnLetter, &params);
}

void SpawnLetter(TTalvexFont&, TSystemSurface& Image, const TRect& SrcRect, const TRect& DestRect,
                 const TCornerColors& Colors, void* UserData)
{
    auto& params = *static_cast<LetterParams*>(UserData);
    const double delay = static_cast<double>(params.BaseDelay) + params.LetterOffset;
    const auto letter = [&](float opacity, double letterDelay, int32_t order) {
        auto* script = NewScript<TImageScript>(ScriptTarget);
        script->Image = &Image;
        script->SourceRect = SrcRect;
        script->DestRect = DestRect;
        script->Colors = Colors;
        script->Opacity = opacity;
        script->Delay = Single(letterDelay);
        script->FadeInTime = params.FadeInTime;
        script->StartScale = LetterStartScale;
        script->StartPos = params.StartOffset;
        script->SetOrder(order);
        return script;
    };

    TImageScript* main = letter(1.0f, delay, params.NextOrder);
    main->HoldTime = params.HoldTime;
    main->FadeOutTime = params.FadeOutTime;
    main->EndPos = params.EndOffset;
    ++params.NextOrder;
    // The trail copies set out one after the other over the first quarter of the fade-in and
    // end with their own fade-in, so the letter leaves a short streak behind it.
    for (int32_t i = 0; i < TrailCopies; ++i)
        letter(TrailOpacity, delay + (i + 1) * static_cast<double>(params.FadeInTime) * 0.25 / TrailCopies,
               params.NextOrder + i);
    params.LetterOffset = Single(static_cast<double>(params.LetterOffset) + params.LetterStep);
}

void AddSlideTitle(std::string_view Text, int32_t Font, TColorPair Colors, TPoint2 Centre, float Delay,
                   float FadeInTime, float HoldTime, float FadeOutTime, float StartX, float EndX)
{
    const TTalvexFont* font = TitleFont(Font);
    if (!font)
        return;
    const TPoint2 centre = PixelCentre(*font, Text, Centre);
    TTitleScript* title = NewTitle(Text, Font, Colors, centre, RandomOrder());
    title->Delay = Delay;
    title->FadeInTime = FadeInTime;
    title->HoldTime = HoldTime;
    title->FadeOutTime = FadeOutTime;
    title->StartPos.x = Single(static_cast<double>(centre.x) + StartX);
    title->EndPos.x = Single(static_cast<double>(centre.x) + EndX);
}

void AddZoomTitle(std::string_view Text, int32_t Font, TColorPair Colors, TPoint2 Centre, float Delay,
                  float FadeTime, float HoldTime)
{
    const TTalvexFont* font = TitleFont(Font);
    if (!font)
        return;
    const TPoint2 centre = PixelCentre(*font, Text, Centre);
    const int32_t order = RandomOrder();
    TTitleScript* title = NewTitle(Text, Font, Colors, centre, order);
    title->Delay = Delay;
    title->FadeInTime = title->FadeOutTime = FadeTime;
    title->HoldTime = HoldTime;
    title->StartScale = title->EndScale = 0;
    // The trail copies shrink onto the title over the first half of its zoom; the first one
    // shares the title's order.
    for (int32_t i = 0; i < TrailCopies; ++i) {
        TTitleScript* trail = NewTitle(Text, Font, Colors, centre, order - i);
        trail->Opacity = TrailOpacity;
        trail->Delay =
            Single(static_cast<double>(Delay) + (i + 1) * static_cast<double>(FadeTime) * 0.5 / TrailCopies);
        trail->FadeInTime = FadeTime;
        trail->StartScale = ZoomTrailStartScale;
    }
}
