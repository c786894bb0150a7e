// The phase machine of the presentation scripts, their drawing, and the three title effects.
#include "titles/TitleFixture.h"

#include <cmath>
#include <limits>
#include <vector>

#include "math/Easing.h"
#include "scripts/CommonScripts.h"

namespace {

// The log lives outside the probe because the owner frees the probe during an update, while the
// test still reads what was recorded. It must outlive the probes that refer to it.
struct TProbeLog {
    struct TStep {
        TPresentPhase Phase;
        TPoint2 Position;
        float Scale;
        float Alpha;
    };
    std::vector<TStep> Updates;
    int32_t Draws = 0;
};

// Records what the phase machine hands on.
struct TProbe : TPresentScript {
    TProbe(TScriptObject* owner, TProbeLog& log) : TPresentScript(owner), Log(log) {}
    void AfterUpdate(TPoint2 position, float scale, float alpha) override
    {
        // Phase is read at the moment of the call, so each step shows the phase that its position,
        // scale and alpha were worked out for.
        Log.Updates.push_back({Phase, position, scale, alpha});
    }
    void Draw(TPoint2, float, float) override { ++Log.Draws; }
    TProbeLog& Log;
};

using PresentScript = TTitleFixture;

// 1/16 s is 3.75 ticks, so 4; 1/32 s is 1.875, so 2. Both are exact in 32 bits.
constexpr float FourTicks = 0.0625f;
constexpr float TwoTicks = 0.03125f;

// The owner keeps the script and frees it after its last phase, so the returned pointer must not
// be used beyond that tick.
TProbe* NewProbe(TScriptObject& owner, TProbeLog& log, float delay, float fadeIn, float hold, float fadeOut)
{
    auto* p = NewScript<TProbe>(&owner, log);
    p->Delay = delay;
    p->FadeInTime = fadeIn;
    p->HoldTime = hold;
    p->FadeOutTime = fadeOut;
    return p;
}

// At 60 ticks a second, 0.25 s is 15 ticks and 3.75 s is 225. The product for 0.2f has to stay
// unrounded: as a float it would become exactly 12, and the phase would be one tick shorter.
TEST_F(PresentScript, PhaseLengthIsEachPhasesSecondsInTicksRoundedUpFromTheUnroundedProduct)
{
    TProbeLog log;
    TProbe& p = *NewProbe(Root, log, 0.25f, 0.75f, 3.75f, 0.2f);
    const std::pair<TPresentPhase, int32_t> phases[] = {
        {TPresentPhase::Waiting, 15},
        {TPresentPhase::FadingIn, 45},
        {TPresentPhase::Holding, 225},
        {TPresentPhase::FadingOut, 13}};  // 0.2f is a little above 0.2: 12.0000002 ticks
    for (const auto& [phase, ticks] : phases) {
        // The phase is set by hand, without running any ticks, because PhaseLength picks the time
        // that belongs to the current phase.
        p.Phase = phase;
        EXPECT_EQ(p.PhaseLength(), ticks) << static_cast<int>(phase);
    }
    p.Phase = TPresentPhase::Waiting;
    // Negative times and NaN count as no ticks, and a huge time stops at the largest int32_t. A
    // plain conversion of NaN or 6e31 to an integer would be undefined.
    for (const auto& [seconds, ticks] : {std::pair{0.0f, 0},
                                         {-1.0f, 0},
                                         {1e30f, std::numeric_limits<int32_t>::max()},
                                         {std::numeric_limits<float>::quiet_NaN(), 0}}) {
        p.Delay = seconds;
        EXPECT_EQ(p.PhaseLength(), ticks) << seconds;
    }
}

// When a script is drawn and in which tick its owner frees it, for phases of several lengths.
TEST_F(PresentScript, ScriptsAreDrawnOutsideWaitingAndFreedInTheTickAfterTheirLastPhase)
{
    struct TCase {
        const char* Name;
        float Delay, FadeIn, Hold, FadeOut;
        int32_t FirstDrawn, LastDrawn, FreedIn;  // ticks counted from 1; no draw when FirstDrawn is 0
    };
    // The ticks follow from adding up the phases. With every phase present that is 4 + 4 + 2 + 4 =
    // 14: waiting takes ticks 1 to 4, drawing 5 to 14, and tick 15 finds nothing left and frees
    // the script. Phases of length 0 are skipped within one tick, so "no delay" is drawn from tick
    // 1.
    const TCase cases[] = {
        {"all times 0", 0, 0, 0, 0, 0, 0, 1},
        {"trail copy", FourTicks, FourTicks, 0, 0, 5, 8, 9},
        {"every phase", FourTicks, FourTicks, TwoTicks, FourTicks, 5, 14, 15},
        {"no delay", 0, FourTicks, 0, FourTicks, 1, 8, 9},
    };
    for (const TCase& c : cases) {
        TProbeLog log;
        NewProbe(Root, log, c.Delay, c.FadeIn, c.Hold, c.FadeOut);
        Root.RenderTree();  // created during a tick: waiting until its first update
        EXPECT_EQ(log.Draws, 0) << c.Name;
        std::vector<int32_t> drawnIn;
        int32_t freedIn = 0;
        // The limit of 20 lies past the longest case, so a script that is never freed ends the
        // loop with freedIn still 0 and fails the comparison.
        for (int32_t tick = 1; tick <= 20 && !freedIn; ++tick) {
            const int32_t before = log.Draws;
            // The update comes before the drawing, so in the tick that frees the script there is
            // nothing left to draw.
            Root.UpdateTree();
            Root.RenderTree();
            if (log.Draws > before)
                drawnIn.push_back(tick);
            if (!Root.FirstChild())
                freedIn = tick;
        }
        EXPECT_EQ(freedIn, c.FreedIn) << c.Name;
        if (c.FirstDrawn == 0) {
            EXPECT_TRUE(drawnIn.empty()) << c.Name;
            EXPECT_TRUE(log.Updates.empty()) << c.Name;  // the first update ended early
        } else {
            ASSERT_FALSE(drawnIn.empty()) << c.Name;
            EXPECT_EQ(drawnIn.front(), c.FirstDrawn) << c.Name;
            EXPECT_EQ(drawnIn.back(), c.LastDrawn) << c.Name;
            // Together with the first and last tick the count rules out gaps in between.
            EXPECT_EQ(drawnIn.size(), static_cast<size_t>(c.LastDrawn - c.FirstDrawn + 1)) << c.Name;
        }
    }
}

TEST_F(PresentScript, FadesRunThroughTheirFractionsWithEasedScaleAndPosition)
{
    TProbeLog log;
    // The four phases last 4 + 4 + 2 + 4 = 14 ticks, and the loop stops there: a further update
    // would free p.
    TProbe& p = *NewProbe(Root, log, FourTicks, FourTicks, TwoTicks, FourTicks);
    // The scale runs from 3 to 1 and then to 0.5, the position from (10, 0) through (20, 20) to
    // (40, 20). The scale while holding is 1 and is not configured.
    p.StartScale = 3;
    p.EndScale = 0.5f;
    p.StartPos = {10, 0};
    p.HoldPos = {20, 20};
    p.EndPos = {40, 20};
    for (int i = 0; i < 14; ++i)
        Root.UpdateTree();
    ASSERT_EQ(log.Updates.size(), 14u);

    for (size_t i = 0; i < 4; ++i) {  // waiting: invisible, scale and position as constructed
        EXPECT_EQ(log.Updates[i].Phase, TPresentPhase::Waiting);
        EXPECT_EQ(log.Updates[i].Alpha, 0);
        EXPECT_EQ(log.Updates[i].Scale, 1);
    }
    for (int k = 1; k <= 4; ++k) {  // fading in over 1/5 ... 4/5, eased out
        const auto& u = log.Updates[static_cast<size_t>(3 + k)];
        // A phase of 4 ticks moves in fifths, so its ticks stand at 0.2, 0.4, 0.6 and 0.8. Neither
        // end value occurs within a fade; full alpha first comes with the holding phase. Alpha
        // follows the plain fraction, while scale and position follow the eased one.
        const float e = SineOut(static_cast<float>(k) / 5.0f);
        EXPECT_EQ(u.Phase, TPresentPhase::FadingIn);
        EXPECT_FLOAT_EQ(u.Alpha, static_cast<float>(k) / 5.0f);
        EXPECT_FLOAT_EQ(u.Scale, 3 - 2 * e);
        EXPECT_FLOAT_EQ(u.Position.x, 10 + 10 * e);
        EXPECT_FLOAT_EQ(u.Position.y, 20 * e);
    }
    for (size_t i = 8; i < 10; ++i) {
        EXPECT_EQ(log.Updates[i].Phase, TPresentPhase::Holding);
        EXPECT_EQ(log.Updates[i].Alpha, 1);
        EXPECT_EQ(log.Updates[i].Scale, 1);
        EXPECT_EQ(log.Updates[i].Position.x, 20);
    }
    for (int k = 1; k <= 4; ++k) {  // fading out, eased in; never quite at the end values
        const auto& u = log.Updates[static_cast<size_t>(9 + k)];
        const float e = SineIn(static_cast<float>(k) / 5.0f);
        EXPECT_EQ(u.Phase, TPresentPhase::FadingOut);
        EXPECT_FLOAT_EQ(u.Alpha, 1 - static_cast<float>(k) / 5.0f);
        // The scale falls from 1 towards EndScale 0.5, so the eased fraction is multiplied by the
        // difference of 0.5.
        EXPECT_FLOAT_EQ(u.Scale, 1 - 0.5f * e);
        EXPECT_FLOAT_EQ(u.Position.x, 20 + 20 * e);
        EXPECT_GT(u.Alpha, 0);
    }
}

// A zoom title grows from scale 0: drawn only once its scale is above 0, growing with the
// eased progress, and shrinking towards 0 without reaching it while it is still drawn.
TEST_F(PresentScript, ZoomTitleIsNotDrawnAtScaleZeroAndGrowsWithSineOut)
{
    TProbeLog log;
    TProbe& p = *NewProbe(Root, log, 0, FourTicks, 0, FourTicks);
    p.StartScale = p.EndScale = 0;
    p.Phase = TPresentPhase::FadingIn;  // as if its fade-in had begun, at scale 0
    p.Scale = 0;
    // Alpha and phase would both allow drawing here, which leaves the zero scale as the one reason
    // for the script to be skipped.
    p.Alpha = 1;
    Root.RenderTree();
    EXPECT_EQ(log.Draws, 0);
    // Back in the waiting phase the script runs from its beginning. Its delay is 0, so the first
    // update already fades in, and the 8 ticks give 8 draws.
    p.Phase = TPresentPhase::Waiting;

    for (int i = 0; i < 8; ++i) {
        Root.UpdateTree();
        Root.RenderTree();
    }
    EXPECT_EQ(log.Draws, 8);
    ASSERT_EQ(log.Updates.size(), 8u);
    for (int k = 1; k <= 4; ++k)
        EXPECT_FLOAT_EQ(log.Updates[static_cast<size_t>(k - 1)].Scale, SineOut(static_cast<float>(k) / 5.0f));
    // Entry 4 is the first step of the fade-out, so the comparisons with the step before begin at
    // 5.
    for (size_t i = 5; i < 8; ++i) {  // the fade-out mirrors the fade-in
        EXPECT_LT(log.Updates[i].Scale, log.Updates[i - 1].Scale);
        EXPECT_GT(log.Updates[i].Scale, 0);
    }

    // Neither transparent nor dead scripts are drawn.
    TProbe& q = *NewProbe(Root, log, 0, FourTicks, 0, 0);
    q.Phase = TPresentPhase::Holding;
    q.Alpha = 0;
    // p has had its 8 updates and is not updated again, so it stays in its last fading step and
    // adds one draw for each of the two renders below.
    const int32_t draws = log.Draws;
    Root.RenderTree();
    q.Alpha = 1;
    // Alpha is back at 1, so only the kill can keep q from being drawn in the second render.
    q.Kill();
    Root.RenderTree();
    EXPECT_EQ(log.Draws, draws + 2);  // only p, which is still fading out
}

TEST_F(PresentScript, TitleIsDrawnCentredAtTwiceItsScaleWithItsOpacityNotItsAlpha)
{
    const int32_t font = AddBlockFont(4, 6, 8);
    // The scale differs from the 2 that the title draws with, so the check after the draw shows
    // that the font gets its own scale back.
    FontList.Item(font)->Scale = 1.5f;
    // The script has no owner and is drawn by calling Draw directly, so no phase, alpha or scale
    // test stands in front of it.
    TTitleScript title(nullptr);
    title.Text = "AB";
    title.FontIndex = font;
    title.Colors = {0xFFFFFFFF, 0xFFFFFFFF};
    title.Draw({80, 50}, 1.0f, 0.01f);
    EXPECT_EQ(FontList.Item(font)->Scale, 1.5f);
    // At font scale 2 the text measures 2 x (4 + 4) + 2 across (the spacing after the last
    // glyph is taken back), 16 high: its corner lies at (71, 42), its glyphs 8 x 12.
    const TLitBox box = LitBox(Render);
    // The corner is (80 - 18 / 2, 50 - 16 / 2) = (71, 42). Right and Bottom are exclusive: two
    // glyphs of 8 end at 71 + 16 = 87, and their height of 12 ends at 54.
    EXPECT_EQ(box.Left, 71);
    EXPECT_EQ(box.Right, 87);
    EXPECT_EQ(box.Top, 42);
    EXPECT_EQ(box.Bottom, 54);
    // White on white at full alpha over black: the modulation and the blend each lose a little.
    const int32_t full = static_cast<int32_t>(Render.GetPixel(75, 45) & 255);
    EXPECT_GE(full, 248);  // alpha 0.01 was not applied

    Render.Clear(0);
    title.Opacity = 0.5f;
    title.Draw({80, 50}, 1.0f, 1.0f);
    // The reference is the measured full value and not 255, so the small losses of the blend do
    // not count against the opacity.
    EXPECT_NEAR(static_cast<int>(Render.GetPixel(75, 45) & 255), full / 2, 2);

    Render.Clear(0);
    title.FontIndex = 99;  // no such font: nothing drawn, nothing fails
    title.Draw({80, 50}, 1.0f, 1.0f);
    EXPECT_TRUE(LitBox(Render).Empty());
}

TEST_F(PresentScript, ImageIsScaledAboutItsRectanglesCentreAndMovedByItsPosition)
{
    TSystemSurface image;
    image.SetSize(4, 4);
    image.Clear(0xFFFFFFFF);
    TImageScript script(nullptr);
    // The script holds a plain pointer, so the image has to outlive it.
    script.Image = &image;
    script.SourceRect = {0, 0, 4, 4};
    script.DestRect = {10, 10, 20, 14};
    script.Colors = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // Centre (15, 12) + (3, -1), size 20 x 8.
    script.Draw({3, -1}, 2.0f, 1.0f);
    const TLitBox box = LitBox(Render);
    // The centre moves to (18, 11) and the 10 x 4 rectangle doubles to 20 x 8, which gives 18 - 10
    // = 8 to 28 across and 11 - 4 = 7 to 15 down.
    EXPECT_EQ(box.Left, 8);
    EXPECT_EQ(box.Top, 7);
    EXPECT_EQ(box.Right, 28);
    EXPECT_EQ(box.Bottom, 15);
    EXPECT_GE(static_cast<int>(Render.GetPixel(12, 10) & 255), 248);

    // alpha x Opacity x 255 = 25.5, an alpha byte of 26: about a tenth of the white.
    Render.Clear(0);
    script.Opacity = 0.2f;
    script.Draw({0, 0}, 1.0f, 0.5f);
    EXPECT_NEAR(static_cast<int>(Render.GetPixel(12, 12) & 255), 25, 2);
    EXPECT_EQ(Render.GetPixel(9, 12), 0u);

    Render.Clear(0);
    // The width of 4000000000 is beyond int32_t before the factor of 8 is applied. Vertically the
    // centre is 5 and the height 80, so the picture reaches from -35 to 45, and the visible part
    // ends at row 45.
    script.DestRect = {-2000000000, 0, 2000000000, 10};  // scaled far past 32 bits: covers all
    script.Opacity = 1;
    script.Draw({0, 0}, 8.0f, 1.0f);
    const TLitBox all = LitBox(Render);
    EXPECT_EQ(all.Left, 0);
    EXPECT_EQ(all.Right, 160);
    EXPECT_EQ(all.Top, 0);
    EXPECT_EQ(all.Bottom, 45);
}

// ---------------------------------------------------------------------------------------------
// The title effects

using TitleEffects = TTitleFixture;

TEST_F(TitleEffects, LetterTitleSpawnsEachGlyphWithEightTrailCopiesAndSpacesSpawnNothing)
{
    const int32_t font = AddBlockFont(4, 6, 8);
    FontList.Item(font)->GlyphSpacing = 0;
    const TColorPair colours{0xFF112233, 0xFF445566};
    // "AB C" measures 5 + 5 + 5 + 5 = 20 x 8: its corner is (70, 46).
    AddLetterTitle("AB C", font, colours, {80, 50}, {0, -100}, {-50, 0}, 0.5f, 0.75f, 2.0f, 1.0f, 0.25f,
                   1.0f);
    const auto scripts = Children<TImageScript>();
    // Three letters with one main script and eight trail copies each make 27. They are created
    // letter by letter, so letter n has its main script at index 9 * n with its trail right behind
    // it.
    ASSERT_EQ(scripts.size(), 27u);

    const int32_t lefts[] = {70, 75, 85};  // the space advances the pen by its 5 without a letter
    // The base order is not fixed, so the test checks its range and then measures the other orders
    // from it.
    const int32_t firstOrder = scripts[0]->Order();
    EXPECT_GE(firstOrder, 0);
    EXPECT_LE(firstOrder, 65535);
    for (size_t letter = 0; letter < 3; ++letter) {
        const TImageScript& main = *scripts[letter * 9];
        // The delay counts letters and not characters: "C" is the fourth character but the third
        // letter, and it starts at 0.5 + 2 * 0.25 = 1.0 s.
        const float delay = 0.5f + 0.25f * static_cast<float>(letter);
        EXPECT_EQ(main.DestRect, (TRect{lefts[letter], 46, lefts[letter] + 4, 52})) << letter;
        EXPECT_EQ(main.Image, SurfaceList.Item(FontList.Item(font)->ImageIndex));
        EXPECT_EQ(main.Colors[0], 0xFF112233u);
        EXPECT_EQ(main.Opacity, 1.0f);
        EXPECT_FLOAT_EQ(main.Delay, delay) << letter;
        EXPECT_EQ(main.FadeInTime, 0.75f);
        EXPECT_EQ(main.HoldTime, 2.0f);
        EXPECT_EQ(main.FadeOutTime, 1.0f);
        EXPECT_EQ(main.StartScale, 8.0f);
        EXPECT_EQ(main.EndScale, 1.0f);
        EXPECT_EQ(main.StartPos.y, -100);
        EXPECT_EQ(main.HoldPos.x, 0);
        EXPECT_EQ(main.EndPos.x, -50);
        // Main orders rise by 1 per letter while a trail takes the 8 orders after its main script,
        // so the orders of neighbouring letters overlap.
        EXPECT_EQ(main.Order(), firstOrder + static_cast<int32_t>(letter));
        for (size_t i = 0; i < 8; ++i) {
            const TImageScript& trail = *scripts[letter * 9 + 1 + i];
            EXPECT_EQ(trail.DestRect, main.DestRect);
            EXPECT_EQ(trail.Opacity, 0.2f);
            // The copies spread over a quarter of the fade-in: each lags by 0.75 * 0.25 / 8 =
            // 0.0234375 s more than the one before, the last by 0.1875 s.
            EXPECT_FLOAT_EQ(trail.Delay, delay + static_cast<float>(i + 1) * 0.75f * 0.25f / 8)
                << letter << i;
            EXPECT_EQ(trail.FadeInTime, 0.75f);
            // With no holding and no fade-out a copy is gone as soon as its fade-in is over, and
            // its EndPos stays at the default.
            EXPECT_EQ(trail.HoldTime, 0);
            EXPECT_EQ(trail.FadeOutTime, 0);
            EXPECT_EQ(trail.StartScale, 8.0f);
            EXPECT_EQ(trail.StartPos.y, -100);
            EXPECT_EQ(trail.EndPos.x, 0);
            EXPECT_EQ(trail.Order(), main.Order() + 1 + static_cast<int32_t>(i));
        }
    }

    // An empty text, spaces alone and characters the block font has no glyph for must each leave
    // the target without children.
    for (const char* blank : {"", "   ", "\x01\x02"}) {
        Root.RemoveAll();
        AddLetterTitle(blank, font, colours, {80, 50}, {}, {}, 0, 0.75f, 1, 1, 0.25f, 1);
        EXPECT_EQ(ChildCount(), 0) << '"' << blank << '"';
    }
}

TEST_F(TitleEffects, OddMeasuresMoveSlideAndZoomTitlesHalfAPixelRightAndDown)
{
    const int32_t evenCell = AddBlockFont(4, 6, 8);
    // The cell height of 7 makes the text height odd, while the number of glyphs of width 5
    // decides whether the text width is odd.
    const int32_t oddCell = AddBlockFont(4, 6, 7);
    FontList.Item(evenCell)->GlyphSpacing = 0;
    FontList.Item(oddCell)->GlyphSpacing = 0;
    struct TCase {
        int32_t Font;
        const char* Text;  // each glyph 5 across
        float Dx, Dy;
    };
    // Half of an odd measure falls between two pixels. "A" is 5 across, so centred at 80 it would
    // start at 77.5; moved to 80.5 it starts at 78.
    const TCase cases[] = {{evenCell, "AB", 0, 0},
                           {evenCell, "A", 0.5f, 0},
                           {oddCell, "AB", 0, 0.5f},
                           {oddCell, "ABC", 0.5f, 0.5f}};
    for (const TCase& c : cases) {
        Root.RemoveAll();
        AddSlideTitle(c.Text, c.Font, {}, {80, 50}, 1.0f, 1.0f, 2.0f, 1.0f, 160, -160);
        const auto slide = Children<TTitleScript>();
        ASSERT_EQ(slide.size(), 1u);
        EXPECT_EQ(slide[0]->HoldPos.x, 80 + c.Dx) << c.Text;
        EXPECT_EQ(slide[0]->HoldPos.y, 50 + c.Dy) << c.Text;
        // The two offsets are added to the target position: 80 + 160 = 240 at the start and 80 -
        // 160 = -80 at the end. The half pixel is part of each of the three positions, so the path
        // as a whole is shifted.
        EXPECT_EQ(slide[0]->StartPos.x, 240 + c.Dx) << c.Text;
        EXPECT_EQ(slide[0]->EndPos.x, -80 + c.Dx) << c.Text;
        EXPECT_EQ(slide[0]->EndPos.y, 50 + c.Dy) << c.Text;

        Root.RemoveAll();
        AddZoomTitle(c.Text, c.Font, {}, {80, 50}, 3.75f, 0.75f, 3.0f);
        // The loop takes in the trail copies, which need the same shift to stay centred on the
        // main title.
        for (const TTitleScript* zoom : Children<TTitleScript>()) {
            EXPECT_EQ(zoom->StartPos.x, 80 + c.Dx) << c.Text;
            EXPECT_EQ(zoom->HoldPos.y, 50 + c.Dy) << c.Text;
        }
    }
}

TEST_F(TitleEffects, SlideAndZoomTitlesCarryTheirTimesScalesAndOrders)
{
    const int32_t font = AddBlockFont(4, 6, 8);
    const TColorPair colours{0xFFE0E000, 0xFFFFFFFF};
    AddSlideTitle("Code", font, colours, {81, 50}, 1.0f, 1.0f, 3.0f, 1.0f, -160, 160);
    const auto slide = Children<TTitleScript>();
    ASSERT_EQ(slide.size(), 1u);
    EXPECT_EQ(slide[0]->Text, "Code");
    EXPECT_EQ(slide[0]->FontIndex, font);
    EXPECT_EQ(slide[0]->Colors.first, colours.first);
    EXPECT_EQ(slide[0]->Colors.second, colours.second);
    EXPECT_EQ(slide[0]->Opacity, 1.0f);
    EXPECT_EQ(slide[0]->Delay, 1.0f);
    EXPECT_EQ(slide[0]->HoldTime, 3.0f);
    EXPECT_EQ(slide[0]->StartScale, 1.0f);
    EXPECT_EQ(slide[0]->EndScale, 1.0f);
    EXPECT_GE(slide[0]->Order(), 0);
    EXPECT_LE(slide[0]->Order(), 65535);

    Root.RemoveAll();
    AddZoomTitle("presents", font, colours, {80, 80}, 3.75f, 0.75f, 3.0f);
    const auto zoom = Children<TTitleScript>();
    ASSERT_EQ(zoom.size(), 9u);
    const TTitleScript& main = *zoom[0];
    EXPECT_EQ(main.Delay, 3.75f);
    EXPECT_EQ(main.FadeInTime, 0.75f);
    EXPECT_EQ(main.FadeOutTime, 0.75f);
    EXPECT_EQ(main.HoldTime, 3.0f);
    // The main title grows from nothing and shrinks back to it, while its copies start at 2.5 and
    // close in on 1.
    EXPECT_EQ(main.StartScale, 0);
    EXPECT_EQ(main.EndScale, 0);
    EXPECT_EQ(main.Opacity, 1.0f);
    for (size_t i = 0; i < 8; ++i) {
        const TTitleScript& trail = *zoom[1 + i];
        EXPECT_EQ(trail.Opacity, 0.2f);
        // The copies spread over half of the fade-in here: 0.75 * 0.5 / 8 = 0.046875 s apart, so
        // the last starts at 3.75 + 0.375 = 4.125 s.
        EXPECT_FLOAT_EQ(trail.Delay, 3.75f + static_cast<float>(i + 1) * 0.75f * 0.5f / 8) << i;
        EXPECT_EQ(trail.FadeInTime, 0.75f);
        EXPECT_EQ(trail.HoldTime, 0);
        EXPECT_EQ(trail.FadeOutTime, 0);
        EXPECT_EQ(trail.StartScale, 2.5f);
        EXPECT_EQ(trail.EndScale, 1.0f);
        // The orders count down from the main title's, to 7 below it for the last copy, where the
        // letter title counts up.
        EXPECT_EQ(trail.Order(), main.Order() - static_cast<int32_t>(i));  // the first shares it
    }
}

TEST_F(TitleEffects, NothingIsCreatedWithoutATargetOrAFont)
{
    const int32_t font = AddBlockFont(4, 6, 8);
    // The three calls use an index just past the last font, a negative one and one far beyond the
    // list.
    AddSlideTitle("Code", font + 1, {}, {80, 50}, 0, 1, 1, 1, 0, 0);
    AddZoomTitle("Code", -1, {}, {80, 50}, 0, 1, 1);
    AddLetterTitle("Code", 7, {}, {80, 50}, {}, {}, 0, 1, 1, 1, 0.25f, 1);
    EXPECT_EQ(ChildCount(), 0);
    // The cast gives the null the pointer type of a script target; a bare nullptr would be passed
    // as std::nullptr_t. The font is valid in the calls after this, so the absent target is what
    // stops them.
    Stage.Set(ScriptTarget, static_cast<TScriptObject*>(nullptr));
    AddSlideTitle("Code", font, {}, {80, 50}, 0, 1, 1, 1, 0, 0);
    AddLetterTitle("Code", font, {}, {80, 50}, {}, {}, 0, 1, 1, 1, 0.25f, 1);
    EXPECT_EQ(ChildCount(), 0);
}

}  // namespace
