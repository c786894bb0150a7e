// Presentation scripts: short-lived script objects that show one text or one image region,
// take it through four timed phases (wait, fade in, hold, fade out) and then remove
// themselves. Durations are seconds; the scripts count update ticks at 60 per second.
//
// TPresentScript holds the phase machine and the motion: over the fade-in the scale goes from
// StartScale to 1 and the position from StartPos to HoldPos (eased out); over the fade-out from
// 1 to EndScale and from HoldPos to EndPos (eased in). TTitleScript draws a text centred on its
// position with a bitmap font; TImageScript draws a rectangle of a surface, offset by its
// position from where the rectangle would lie.
#pragma once

#include <cstdint>
#include <string>

#include "math/FluxMatrix.h"
#include "math/Vectors2.h"
#include "raster/EmuTypeDef.h"
#include "scripts/DemoScripts.h"

class TSystemSurface;

enum class TPresentPhase : uint8_t { Waiting = 0, FadingIn = 1, Holding = 2, FadingOut = 3 };

class TPresentScript : public TScriptObject {
public:
    explicit TPresentScript(TScriptObject* owner) : TScriptObject(owner) {}

    TPresentPhase Phase = TPresentPhase::Waiting;
    int32_t PhaseTicks = 0;  // ticks spent in the current phase
    float Scale = 1.0f;
    float Alpha = 0.0f;
    TPoint2 Position{};
    float Delay = 0;  // seconds in each phase
    float FadeInTime = 0;
    float HoldTime = 0;
    float FadeOutTime = 0;
    float StartScale = 1.0f;  // at the beginning of the fade-in
    float EndScale = 1.0f;    // at the end of the fade-out
    TPoint2 StartPos{};
    TPoint2 HoldPos{};
    TPoint2 EndPos{};

    // Ticks of the current phase: the phase's seconds x 60, rounded up, never below 0.
    int32_t PhaseLength() const;

    // One tick of the phase machine; phases of no ticks are passed within the same tick.
    void Update() override;
    // Draws unless waiting, dead, shrunk to nothing or fully transparent.
    void Render() override;

    // Called at the end of every update that moved the script on.
    virtual void AfterUpdate(TPoint2 position, float scale, float alpha);
    virtual void Draw(TPoint2 position, float scale, float alpha) = 0;
};

class TTitleScript : public TPresentScript {
public:
    explicit TTitleScript(TScriptObject* owner) : TPresentScript(owner) {}

    std::string Text;
    int32_t FontIndex = -1;  // in Fonts
    TColorPair Colors;       // top and bottom of the font's line cell
    float Opacity = 1.0f;

    // Centred on position at twice the script's scale. Titles appear through their motion and
    // scale, and trail copies through their fixed Opacity, so alpha is not applied.
    void Draw(TPoint2 position, float scale, float alpha) override;
};

class TImageScript : public TPresentScript {
public:
    explicit TImageScript(TScriptObject* owner) : TPresentScript(owner) {}

    const TSystemSurface* Image = nullptr;  // not owned
    TRect SourceRect;                       // must lie within Image: it is read unchecked
    TRect DestRect;                         // on RenderSurface at scale 1 and no offset
    float Opacity = 1.0f;
    TCornerColors Colors{};  // top-left, top-right, bottom-right, bottom-left

    // DestRect scaled about its centre and moved by position, drawn with the corner colours'
    // alpha scaled by alpha x Opacity.
    void Draw(TPoint2 position, float scale, float alpha) override;
};
