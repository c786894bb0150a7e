// The shells' instrument hits come from the music itself, and a part that is gone hears none:
// the music plays on while the program shuts its parts down.
#include <gtest/gtest.h>

#include "PartFixture.h"
#include "parts/PartCyborg.h"

namespace {

struct Hits : TPartFixture {
    void SetUp() override
    {
        TPartFixture::SetUp();
        TTXDb archive;
        archive.SetFileName(std::string(std::getenv("TARVO_OUT")) + "/tarvo");
        archive.OpenMode = omOpenExisting;
        TMemoryStream tune;
        ASSERT_TRUE(archive.ReadStream("tune.it", tune, TXDbAnyRecordSize));
        ASSERT_NE(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
        Stage.Set(MusicHandle,
                  BASS_MusicLoad(-1, tune.Memory(), 0, static_cast<DWORD>(tune.Size()), BASS_MUSIC_RAMPS, 0));
        ASSERT_NE(MusicHandle, 0u);
        ASSERT_NE(BASS_ChannelPlay(MusicHandle, -1), 0);
    }
    void TearDown() override
    {
        BASS_Free();
        TPartFixture::TearDown();
    }
    static void PlaySeconds(double seconds)
    {
        RenderMusic(MusicHandle, nullptr, static_cast<DWORD>(seconds * 44100));
    }
};

TEST_F(Hits, TheTuneSetsOffThePulseAndAFreedPartIsNotCalledAgain)
{
    auto* part = NewScript<TCyborgScript>(&Root);
    PlaySeconds(4);
    EXPECT_EQ(part->HitTicks.load(), 4);
    EXPECT_FLOAT_EQ(part->Pulse.load(), 0.25f);
    delete part;
    PlaySeconds(4);  // a callback into the freed part would be caught by the address sanitizer
}

}  // namespace
