/*
 * Drives one part by setting the global music position and calling UpdateTree on its root, and
 * records its resets and the tick numbers Process sees. The steps build on each other, since the
 * reset count carries over from one to the next.
 */
#include <gtest/gtest.h>

#include "audio/Dynamic_Bass.h"
#include "scripts/DemoParts.h"

namespace {

struct TCountingPart : TDemoScript {
    explicit TCountingPart(TScriptObject* owner) : TDemoScript(owner) { SetTime(1.0f, 2.0f); }
    void Reset() override { ++Resets; }
    void Process() override { SeenTicks.push_back(Ticks); }
    int Resets = 0;
    std::vector<int32_t> SeenTicks;
};

struct Activity : testing::Test {
    // The position is global and would otherwise leak into later tests.
    void TearDown() override { MusicPosition.store(0); }
    TScriptObject Root{nullptr};
};

TEST_F(Activity, ResetRunsAtCreationOnceAfterEachActivePeriodAndNotForASkippedPart)
{
    MusicPosition.store(0.5f);
    auto* part = NewScript<TCountingPart>(&Root);
    EXPECT_EQ(part->Resets, 1);
    Root.UpdateTree();  // inactive, and construction left ResetDone false
    Root.UpdateTree();
    // Two inactive updates add only one reset to the one made at creation.
    EXPECT_EQ(part->Resets, 2);

    MusicPosition.store(1.0f);  // start time is inclusive
    Root.UpdateTree();
    Root.UpdateTree();
    EXPECT_EQ(part->SeenTicks, (std::vector<int32_t>{0, 1}));
    EXPECT_FLOAT_EQ(part->Elapsed, 0.0f);

    MusicPosition.store(2.0f);  // end time is exclusive
    Root.UpdateTree();
    Root.UpdateTree();
    EXPECT_EQ(part->Resets, 3);
    EXPECT_EQ(part->Ticks, 0);

    MusicPosition.store(5.0f);  // the music jumped past the part: no further reset
    Root.UpdateTree();
    MusicPosition.store(0.0f);
    Root.UpdateTree();
    EXPECT_EQ(part->Resets, 3);

    MusicPosition.store(1.5f);
    Root.UpdateTree();
    // Ticks restart at 0 on re-entry, and Elapsed is 1.5 - 1.0 = 0.5.
    EXPECT_EQ(part->SeenTicks.back(), 0);
    EXPECT_FLOAT_EQ(part->Elapsed, 0.5f);
}

}  // namespace
