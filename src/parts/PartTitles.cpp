/*
 * Runs the show's titles and two scrolling sentences by music position. Process updates the titles
 * held under Container, points the global ScriptTarget at it, sets the fonts and then creates each
 * block of titles once when its time window is reached. Render draws the container's tree first
 * and the running sentence over it. The flags that mark a block as done last until Reset, which
 * readies them for another pass.
 */
#include "parts/PartTitles.h"

#include "content/fonts/EmuFonts.h"
#include "globals/Globals.h"
#include "scripts/CommonScriptHelpers.h"

namespace {

constexpr float ActiveFrom = 0.0f;
constexpr float ActiveUntil = 8.5f;

// The wall sentence runs along the top edge while the boxes fall; the loop sentence near the
// bottom while the box shell comes back.
constexpr const char* WallSentence = "This damn wall of plastic boxes is quite unstable!";
constexpr const char* LoopSentence = "The demo loops, press Escape to exit at any time.";
constexpr float WallSentenceTop = -4;
constexpr float LoopSentenceTop = 74;
constexpr int32_t ScrollStep = 2;  // pixels per tick, leftwards from the right edge
constexpr float ScrollStart = 160;
constexpr TColorPair ScrollColours{0xFFD00000, 0xFFFFE000};

// Half-open, so adjoining windows never overlap: at exactly 5.0 the first sentence is over and the
// credits are due.
bool Within(float e, float from, float to) { return from <= e && e < to; }

// Null while no font list exists; callers test the result and skip their work.
TTalvexFont* FontAt(int32_t slot) { return Fonts ? Fonts->Item(slot) : nullptr; }

void SetFont(int32_t slot, float scale, float glyphSpacing, float spaceWidth)
{
    if (TTalvexFont* font = FontAt(slot)) {
        font->Scale = scale;
        font->GlyphSpacing = glyphSpacing;
        font->SpaceWidth = spaceWidth;
    }
}

// Benguiat's spacing stays as the blocks last set it.
void TightenBenguiat()
{
    if (TTalvexFont* font = FontAt(FontBenguiat))
        font->GlyphSpacing = -2.0f;
}

void CreateIntro()
{
    TightenBenguiat();
    const TColorPair green{0xFF00FF00, 0xFFFFE000};
    AddLetterTitle("Ostrel", FontBenguiat, green, {78, 40}, {0, -100}, {-50, 0}, 0, 0.75f, 5.0f, 1.0f, 0.25f,
                   1.0f);
    AddLetterTitle("Vessa", FontBenguiat, green, {78, 60}, {0, 100}, {50, 0}, 0, 0.75f, 5.0f, 1.0f, 0.25f,
                   1.0f);
    AddZoomTitle("presents", FontTahoma, {0xFFFF0080, 0xFFFF0000}, {80, 80}, 3.75f, 0.75f, 3.0f);
}

void CreateName()
{
    AddLetterTitle("Tarvo!", FontDiskus, {0xFFFFE000, 0xFF00FF00}, {80, 50}, {80, 0}, {200, 0}, 0, 0.5f, 4.0f,
                   0.75f, 0.2f, 1.0f);
}

void CreateSlogan()
{
    const TColorPair white{0xFFFFFFFF, 0xFF808080};
    // Each word starts one unit after the one above it with the same spans of 1, 2 and 1, so the
    // first is finished at 4 and the last at 6.
    AddSlideTitle("Break", FontBenguiat, white, {80, 30}, 0.0f, 1.0f, 2.0f, 1.0f, 160, -160);
    AddSlideTitle("this", FontBenguiat, white, {80, 50}, 1.0f, 1.0f, 2.0f, 1.0f, 160, -160);
    AddSlideTitle("thing!", FontBenguiat, white, {80, 70}, 2.0f, 1.0f, 2.0f, 1.0f, 160, -160);
}

// "Music" and "Dravik" take the places of "Code" and "Quillon" just as those have slid out.
void CreateCredits()
{
    TightenBenguiat();
    const TColorPair role{0xFFE0E000, 0xFFFFFFFF};
    const TColorPair name{0xFFFFE000, 0xFF00FF00};
    AddZoomTitle("Credits", FontBenguiat, {0xFF00D000, 0xFFFFFFFF}, {80, 19}, 0.0f, 1.0f, 10.0f);
    AddSlideTitle("Code", FontTahoma, role, {81, 50}, 1.0f, 1.0f, 3.0f, 1.0f, -160, 160);
    AddSlideTitle("Quillon", FontSmaller, name, {81, 75}, 1.5f, 1.0f, 3.0f, 1.0f, 160, -160);
    // "Code" starts at 1 and its spans of 1, 3 and 1 end at 6, exactly where "Music" begins in the
    // same place. The name line works likewise, with 1.5 + 5 = 6.5. Changing a span or start means
    // adjusting its successor, or the two will overlap.
    AddSlideTitle("Music", FontTahoma, role, {81, 50}, 6.0f, 1.0f, 3.0f, 1.0f, 160, -160);
    AddSlideTitle("Dravik", FontSmaller, name, {81, 75}, 6.5f, 1.0f, 3.0f, 1.0f, -160, 160);
}

// Every tick: the title scripts draw with whatever the fonts hold when they are drawn.
void SetFontProperties()
{
    SetFont(FontTahoma, 2.0f, -2.0f, 4.0f);
    // Only the scale is set here; writing the spacing as well would undo TightenBenguiat on every
    // tick.
    if (TTalvexFont* font = FontAt(FontBenguiat))
        font->Scale = 2.0f;
    SetFont(FontDiskus, 2.0f, 0.0f, 4.0f);
    SetFont(FontSmaller, 2.0f, -2.0f, 4.0f);
}

}  // namespace

// Container gets no owner, so its tree is updated and drawn by the explicit calls in Process and
// Render.
TTitlesScript::TTitlesScript(TScriptObject* owner)
    : TDemoScript(owner), Container(std::make_unique<TScriptObject>(nullptr))
{
    SetTime(ActiveFrom, ActiveUntil);
}

TTitlesScript::~TTitlesScript()
{
    // The global would otherwise point at a destroyed container. A target that someone else has
    // set meanwhile is left alone.
    if (ScriptTarget == Container.get())
        ScriptTarget = nullptr;
}

void TTitlesScript::Reset()
{
    IntroDone = NameDone = SloganDone = CreditsDone = ScrollerOn = false;
    ScrollerTicks = 0;
    ScrollerKind = 0;
}

// The part starts at 0, so Elapsed is the music position itself.
void TTitlesScript::Process()
{
    // Runs before the blocks below, so titles created in this call get their first update from the
    // tree on the next tick.
    Container->UpdateTree();
    ScriptTarget = Container.get();
    SetFontProperties();
    const float e = Elapsed;

    // The flag limits a block to one creation per pass, and the window drops it if the music is
    // already beyond it: a first call at 2.5 creates the name but not the intro.
    if (!IntroDone && Within(e, 0.1f, 2.0f)) {
        CreateIntro();
        IntroDone = true;
    }
    if (!NameDone && Within(e, 2.0f, 3.0f)) {
        CreateName();
        NameDone = true;
    }
    if (!SloganDone && Within(e, 3.0f, 4.0f)) {
        CreateSlogan();
        SloganDone = true;
    }

    // Testing ScrollerOn keeps the tick count from restarting on every call inside the window.
    if (Within(e, 4.0f, 5.0f) && !ScrollerOn) {
        ScrollerOn = true;
        ScrollerTicks = 0;
        ScrollerKind = 0;
    } else if (Within(e, 7.0f, 8.0f) && !ScrollerOn) {
        ScrollerOn = true;
        ScrollerTicks = 0;
        ScrollerKind = 1;
    }
    // The gap from 5 to 7 switches the scroller off, which is what allows the second sentence to
    // start at 7 with a fresh count.
    if (!Within(e, 4.0f, 5.0f) && !Within(e, 7.0f, 8.0f))
        ScrollerOn = false;
    // Also counts the tick that starts a sentence, so its first drawn position is 160 - 2 = 158.
    if (ScrollerOn)
        ++ScrollerTicks;

    if (!CreditsDone && Within(e, 5.0f, 6.0f)) {
        CreateCredits();
        CreditsDone = true;
    }
}

void TTitlesScript::Render()
{
    if (!IsActive())
        return;
    Container->RenderTree();
    // Tested after the tree is drawn, because titles appear whether or not a sentence is running.
    if (!ScrollerOn)
        return;
    if (TTalvexFont* font = FontAt(FontBenguiat)) {
        // Position follows the tick count, not the frames drawn, so dropped frames do not slow the
        // text: after 10 ticks x is 140.
        const float x = ScrollStart - static_cast<float>(ScrollStep * ScrollerTicks);
        if (ScrollerKind == 0)
            font->TextOut(*RenderSurface, {x, WallSentenceTop}, WallSentence, 1.0f, ScrollColours);
        else if (ScrollerKind == 1)
            font->TextOut(*RenderSurface, {x, LoopSentenceTop}, LoopSentence, 1.0f, ScrollColours);
    }
}
