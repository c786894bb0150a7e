/*
 * Steps short-lived text and image objects through their timed phases and draws them at an eased
 * position and scale. Update, run once per tick, works out Position, Scale and Alpha from Phase
 * and PhaseTicks and stores them. Render, run per frame, only hands the stored values to the
 * subclass's Draw, so several frames may show the same tick. Once the fade-out has used up its
 * ticks the script marks itself dead, and its owner's UpdateTree deletes it.
 */
#include "scripts/CommonScripts.h"

#include "content/fonts/EmuFonts.h"
#include "globals/Globals.h"
#include "math/Easing.h"
#include "raster/EmuCore.h"
#include "surfaces/SystemSurfaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Glyph rectangles come from font content and are scaled up to 8 times: edges are held to
// +-2^29, far outside any surface, so that no edge or width overflows 32 bits.
int32_t Edge(double v)
{
    constexpr double Limit = 536870912.0;
    // NaN is caught first because clamp would pass it through, and converting it to an integer is
    // undefined.
    return std::isnan(v) ? 0 : static_cast<int32_t>(std::clamp(v, -Limit, Limit));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPresentScript

int32_t TPresentScript::PhaseLength() const
{
    float seconds = 0;
    switch (Phase) {
    case TPresentPhase::Waiting:
        seconds = Delay;
        break;
    case TPresentPhase::FadingIn:
        seconds = FadeInTime;
        break;
    case TPresentPhase::Holding:
        seconds = HoldTime;
        break;
    case TPresentPhase::FadingOut:
        seconds = FadeOutTime;
        break;
    }
    // In double: 0.2 is stored a little above 0.2, and its 13th tick must not be rounded away.
    const double ticks = std::ceil(static_cast<double>(seconds) * 60);
    // The cap comes before the cast, since a double beyond the int32_t range cannot be converted;
    // a NaN duration fails the test below and counts as 0 ticks.
    constexpr double Most = std::numeric_limits<int32_t>::max();
    return ticks > 0 ? static_cast<int32_t>(std::min(ticks, Most)) : 0;
}

void TPresentScript::Update()
{
    int32_t length;
    // A used-up phase is left on the update after its last tick, and empty ones are passed at
    // once: with Delay 0 and FadeInTime 0.2 the first update already shows fade-in tick 1 of 13,
    // at progress 1/14.
    for (;;) {
        length = PhaseLength();
        if (PhaseTicks < length)
            break;
        if (Phase == TPresentPhase::FadingOut)
            Kill();
        else
            Phase = static_cast<TPresentPhase>(static_cast<uint8_t>(Phase) + 1);
        PhaseTicks = 0;
        // A script that has just died keeps its last motion values and skips AfterUpdate.
        if (Dead()) {
            length = 0;
            break;
        }
    }
    if (length < 1)
        return;

    // With L ticks a fade runs through 1/(L+1) ... L/(L+1): it never quite reaches its end
    // inside the phase, the next phase takes over from there.
    double progress = 1;
    if (Phase != TPresentPhase::Holding) {
        progress = (static_cast<double>(PhaseTicks) + 1) / (static_cast<double>(length) + 1);
        if (!(progress > 0))
            progress = 0;
    }
    const auto p = static_cast<float>(progress);
    PhaseTicks = std::min(PhaseTicks + 1, length);

    switch (Phase) {
    case TPresentPhase::Waiting:
        Alpha = 0;
        break;
    case TPresentPhase::FadingIn: {
        // Alpha rises linearly; only scale and position follow the eased value.
        Alpha = p;
        const float e = SineOut(p);
        Scale = Lerp(StartScale, 1.0f, e);
        Position = Point2Lerp(StartPos, HoldPos, e);
        break;
    }
    case TPresentPhase::Holding:
        Alpha = 1;
        Scale = 1;
        Position = HoldPos;
        break;
    case TPresentPhase::FadingOut: {
        Alpha = static_cast<float>(1 - progress);
        const float e = SineIn(p);
        Scale = Lerp(1.0f, EndScale, e);
        Position = Point2Lerp(HoldPos, EndPos, e);
        break;
    }
    }
    AfterUpdate(Position, Scale, Alpha);
}

void TPresentScript::Render()
{
    if (Phase != TPresentPhase::Waiting && !Dead() && Scale > 0 && Alpha > 0)
        Draw(Position, Scale, Alpha);
}

void TPresentScript::AfterUpdate(TPoint2, float, float) {}

// ---------------------------------------------------------------------------------------------
// TTitleScript

void TTitleScript::Draw(TPoint2 position, float scale, float)
{
    TTalvexFont* font = Fonts ? Fonts->Item(FontIndex) : nullptr;
    if (!font || !RenderSurface)
        return;
    // The font object is shared through Fonts, so its Scale is put back for whoever measures or
    // draws with it next.
    const float fontScale = font->Scale;
    font->Scale = static_cast<float>(2.0 * scale);
    font->TextOutCentered(*RenderSurface, position, Text, Opacity, Colors);
    font->Scale = fontScale;
}

// ---------------------------------------------------------------------------------------------
// TImageScript

void TImageScript::Draw(TPoint2 position, float scale, float alpha)
{
    if (!Image || !RenderSurface)
        return;
    // Subtracting in double keeps edges that lie far apart from overflowing int32_t.
    const auto w = static_cast<float>(static_cast<double>(DestRect.Right) - DestRect.Left);
    const auto h = static_cast<float>(static_cast<double>(DestRect.Bottom) - DestRect.Top);
    const double centreX = DestRect.Left + w * 0.5 + position.x;
    const double centreY = DestRect.Top + h * 0.5 + position.y;
    const double sizeX = static_cast<double>(w) * scale;
    const double sizeY = static_cast<double>(h) * scale;
    // Alpha 0.5 at Opacity 1 gives 127.5, which rounds to 128.
    const double a = std::nearbyint(static_cast<double>(alpha) * Opacity * 255);
    const auto alphaByte = static_cast<uint8_t>(std::isnan(a) ? 0 : std::clamp(a, 0.0, 255.0));
    const TCornerColors colours = ColorsWithAlpha(Colors[0], Colors[1], Colors[2], Colors[3], alphaByte,
                                                  alphaByte, alphaByte, alphaByte);
    // Left, top, width and height are each rounded on their own (ties to even).
    const double left = std::nearbyint(centreX - sizeX * 0.5);
    const double top = std::nearbyint(centreY - sizeY * 0.5);
    // The right edge is the rounded left plus the rounded width, so the drawn width does not
    // change with the sub-pixel position. A rectangle from 10 to 15 at scale 1.5 and no offset has
    // left 8.75, rounded to 9, and width 7.5, rounded to 8, so it ends at 17.
    const TRect dest{Edge(left), Edge(top), Edge(left + std::nearbyint(sizeX)),
                     Edge(top + std::nearbyint(sizeY))};
    DrawTexturedRect(*RenderSurface, *Image, dest, SourceRect, colours);
}
