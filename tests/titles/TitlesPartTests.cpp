// The titles part's schedule: which blocks appear when, the scrolling sentences, and the
// whole schedule again after the music loops.
#include "titles/TitleFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/Dynamic_Bass.h"
#include "parts/PartTitles.h"
#include "scripts/CommonScripts.h"

namespace {

// At speed 6 and tempo 125 a row lasts 0.12 s: 7.2 ticks.
float RowPosition(int64_t tick)
{
    return static_cast<float>(std::floor(static_cast<double>(tick) / 7.2) / 64);
}

class TitlesPart : public TTitleFixture {
protected:
    void SetUp() override
    {
        TTitleFixture::SetUp();
        Stage.SetMusicPosition(0);
        Stage.Set(FontTahoma, AddBlockFont(4, 6, 8));
        Stage.Set(FontDiskus, AddBlockFont(5, 7, 8));
        Stage.Set(FontBenguiat, AddBlockFont(4, 6, 8));
        Stage.Set(FontSmaller, AddBlockFont(3, 5, 6));
        Stage.Set(ScriptTarget, static_cast<TScriptObject*>(nullptr));
        Titles = NewScript<TTitlesScript>(&Show);
    }

    void TearDown() override
    {
        Show.RemoveAll();
        TTitleFixture::TearDown();
    }

    // One tick at the position; the number of title scripts it created.
    int32_t TickAt(float position)
    {
        Stage.SetMusicPosition(position);
        Show.UpdateTree();
        const TScriptObject* newest = Titles->Container->FirstChild();
        // New scripts join at the head with the highest numbers yet, and die in their own time.
        const int32_t created = newest ? std::max(CreatedSoFar, newest->Id() + 1) : CreatedSoFar;
        const int32_t now = created - CreatedSoFar;
        CreatedSoFar = created;
        return now;
    }

    TScriptObject Show{nullptr};
    TTitlesScript* Titles = nullptr;
    int32_t CreatedSoFar = 0;
};

struct TBlock {
    float Position;
    int32_t Scripts;
    friend bool operator==(const TBlock&, const TBlock&) = default;
};

void PrintTo(const TBlock& b, std::ostream* os) { *os << "{" << b.Position << ", " << b.Scripts << "}"; }

// Ostrel and Vessa: 11 letters of 9 scripts, presents 9; Tarvo!: 6 letters; the slogan 3;
// the credits a zoom of 9 and four slides.
const std::vector<TBlock> OnePass = {{7 / 64.0f, 108}, {2.0f, 54}, {3.0f, 3}, {5.0f, 13}};

TEST_F(TitlesPart, EachBlockIsCreatedOnceInTheFirstTickOfItsWindowAndAgainAfterTheLoop)
{
    std::vector<TBlock> seen;
    int64_t tick = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int64_t start = tick; RowPosition(tick - start) < 9.0f; ++tick) {
            const float position = RowPosition(tick - start);
            if (const int32_t n = TickAt(position))
                seen.push_back({position, n});
        }
        EXPECT_FALSE(Titles->IntroDone);  // reset in the first tick after 8.5
        EXPECT_FALSE(Titles->CreditsDone);
    }
    std::vector<TBlock> twice = OnePass;
    twice.insert(twice.end(), OnePass.begin(), OnePass.end());
    EXPECT_EQ(seen, twice);
}

TEST_F(TitlesPart, FontsGetTheirSettingsEveryTickAndBenguiatKeepsItsSpacing)
{
    TTalvexFont& benguiat = *FontList.Item(FontBenguiat);
    TTalvexFont& tahoma = *FontList.Item(FontTahoma);
    TickAt(0.05f);
    EXPECT_EQ(benguiat.GlyphSpacing, -1.0f);  // the font's own, until the first block
    tahoma.Scale = 7;
    TickAt(0.5f);
    EXPECT_EQ(tahoma.Scale, 2.0f);
    EXPECT_EQ(tahoma.GlyphSpacing, -2.0f);
    EXPECT_EQ(tahoma.SpaceWidth, 4.0f);
    EXPECT_EQ(FontList.Item(FontDiskus)->GlyphSpacing, 0.0f);
    EXPECT_EQ(FontList.Item(FontSmaller)->SpaceWidth, 4.0f);
    EXPECT_EQ(benguiat.Scale, 2.0f);
    EXPECT_EQ(benguiat.GlyphSpacing, -2.0f);
    EXPECT_EQ(benguiat.SpaceWidth, 5.0f);
}

// Jumps of the music position: into the middle of a window, past a window, back into a window
// already served, and the first ticks before the first block.
TEST_F(TitlesPart, JumpsCreateAWindowsBlockOnceAndASkippedWindowNothing)
{
    const std::vector<TBlock> steps = {{0.0f, 0}, {0.09f, 0}, {1.5f, 108}, {1.9f, 0}, {3.5f, 3}, {4.2f, 0},
                                       {3.5f, 0}, {5.5f, 13}, {6.5f, 0},   {5.9f, 0}, {8.0f, 0}};
    std::vector<TBlock> seen;
    for (const TBlock& step : steps)
        seen.push_back({step.Position, TickAt(step.Position)});
    EXPECT_EQ(seen, steps);
    EXPECT_FALSE(Titles->NameDone);  // its window was jumped over
}

TEST_F(TitlesPart, ScrollerEntersAtTheRightEdgeAndRestartsThereOnEachEntry)
{
    TickAt(4.0f);
    EXPECT_TRUE(Titles->ScrollerOn);
    EXPECT_EQ(Titles->ScrollerTicks, 1);
    Render.Clear(0xFF000000);
    Show.RenderTree();
    TLitBox box = LitBox(Render);
    EXPECT_EQ(box.Left, 158);  // already 2 pixels in, in the first frame
    EXPECT_EQ(box.Top, 0);     // drawn from 4 above the top

    for (int i = 0; i < 10; ++i)
        TickAt(4.5f);
    EXPECT_EQ(Titles->ScrollerTicks, 11);
    Render.Clear(0xFF000000);
    Show.RenderTree();
    EXPECT_EQ(LitBox(Render).Left, 138);

    TickAt(6.5f);
    EXPECT_FALSE(Titles->ScrollerOn);
    TickAt(4.2f);
    EXPECT_EQ(Titles->ScrollerTicks, 1);
    EXPECT_EQ(Titles->ScrollerKind, 0);

    TickAt(6.5f);
    TickAt(7.0f);
    EXPECT_EQ(Titles->ScrollerKind, 1);
    EXPECT_EQ(Titles->ScrollerTicks, 1);
    Render.Clear(0xFF000000);
    Show.RenderTree();
    box = LitBox(Render);
    EXPECT_EQ(box.Left, 158);
    EXPECT_EQ(box.Top, 74);

    TickAt(8.0f);
    EXPECT_FALSE(Titles->ScrollerOn);
}

// Past its end the part neither moves nor draws the scripts it still holds; its reset clears
// the blocks so that they are created again, beside the old ones, when it is active again.
TEST_F(TitlesPart, InactivePartKeepsItsScriptsStillAndUndrawn)
{
    TickAt(0.5f);
    for (int i = 0; i < 60; ++i)
        TickAt(0.6f);
    Render.Clear(0xFF000000);
    Show.RenderTree();
    EXPECT_FALSE(LitBox(Render).Empty());

    const auto* first = dynamic_cast<const TPresentScript*>(Titles->Container->LastChild());
    ASSERT_NE(first, nullptr);
    const int32_t phaseTicks = first->PhaseTicks;
    TickAt(8.6f);
    TickAt(8.6f);
    EXPECT_EQ(first->PhaseTicks, phaseTicks);
    EXPECT_FALSE(Titles->IntroDone);
    Render.Clear(0xFF000000);
    Show.RenderTree();
    EXPECT_TRUE(LitBox(Render).Empty());

    EXPECT_EQ(TickAt(0.5f), 108);
    EXPECT_EQ(first->PhaseTicks, phaseTicks + 1);
}

}  // namespace
