/*
 * Drives a part through a script tree by setting the music position and calling UpdateTree, then
 * checks when its Reset and Process ran. The part is active from 1.0 up to 2.0 and records its
 * resets and ticks for the test to read.
 */
#include <gtest/gtest.h>

#include "audio/Dynamic_Bass.h"
#include "common/ShowStage.h"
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
    TShowStage Stage;
    TScriptObject Root{nullptr};
};

TEST_F(Activity, ResetRunsAtCreationOnceAfterEachActivePeriodAndNotForASkippedPart)
{
    Stage.SetMusicPosition(0.5f);
    auto* part = NewScript<TCountingPart>(&Root);
    EXPECT_EQ(part->Resets, 1);
    // Of these two updates only one resets, which takes the count from 1 to 2.
    Root.UpdateTree();  // inactive, and construction left ResetDone false
    Root.UpdateTree();
    EXPECT_EQ(part->Resets, 2);

    Stage.SetMusicPosition(1.0f);  // start time is inclusive
    Root.UpdateTree();
    Root.UpdateTree();
    EXPECT_EQ(part->SeenTicks, (std::vector<int32_t>{0, 1}));
    EXPECT_FLOAT_EQ(part->Elapsed, 0.0f);

    Stage.SetMusicPosition(2.0f);  // end time is exclusive
    Root.UpdateTree();
    Root.UpdateTree();
    EXPECT_EQ(part->Resets, 3);
    EXPECT_EQ(part->Ticks, 0);

    Stage.SetMusicPosition(5.0f);  // the music jumped past the part: no further reset
    Root.UpdateTree();
    Stage.SetMusicPosition(0.0f);
    Root.UpdateTree();
    EXPECT_EQ(part->Resets, 3);

    // Entering again starts the ticks from 0, while Elapsed follows the music: 1.5 - 1.0 = 0.5.
    Stage.SetMusicPosition(1.5f);
    Root.UpdateTree();
    EXPECT_EQ(part->SeenTicks.back(), 0);
    EXPECT_FLOAT_EQ(part->Elapsed, 0.5f);
}

}  // namespace
