// The controller's loaders against archives written by the packer: the lookup table and meshes,
// whole, cut short and missing.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "TestPaths.h"
#include "app/Main.h"
#include "app/ShowContent.h"
#include "audio/Dynamic_Bass.h"
#include "common/ShowStage.h"
#include "content/TalvexDb.h"
#include "packer/ArchivePacker.h"
#include "platform/Clocks.h"
#include "scene/FluxMeshes.h"
#include "scene/FluxMeshes4.h"
#include "streams/MemoryStreams.h"
#include "surfaces/AsciiDraw.h"

namespace {

TPackEntry Record(std::string key, std::vector<uint8_t> data)
{
    TPackEntry entry;
    entry.Key = std::move(key);
    entry.Data = std::move(data);
    return entry;
}

std::vector<uint8_t> MeshRecord()
{
    TFluxMesh mesh;
    TMemoryStream stream;
    mesh.SaveToStream(stream);
    return {stream.Memory(), stream.Memory() + stream.Size()};
}

struct TLoading : testing::Test {
    TDrivenClock Clock;
    TShowStage Stage;
    TNewtonObjects& Bodies = Stage.BindPhysics();
    TFluxMeshes4& MeshList = Stage.Bind(Meshes);
    TDemoMain Controller{Clock, 0};
    std::string Path = TempFile("tarvo-loading." + std::to_string(getpid()));

    TLoading() { Controller.Archive->SetFileName(Path); }
    ~TLoading() override { std::remove(Path.c_str()); }
};

}  // namespace

TEST_F(TLoading, LookupTableLoadsOnlyWhenTheRecordIsWhole)
{
    EXPECT_FALSE(LoadAsciiTable(*Controller.Archive, Controller.Shades));  // no archive at all

    std::vector<uint8_t> table(static_cast<size_t>(AsciiTableBytes));
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(i * 7 / 5);
    const TAsciiTable* saved = &Stage.KeepAsciiTable();
    // Whether every index of the table holds the entry expected(index).
    const auto holds = [](auto expected) {
        for (size_t i = 0; i < AsciiTableEntries; ++i) {
            const TAsciiEntry held = AsciiTable[i], wanted = expected(i);
            if (std::memcmp(&held, &wanted, sizeof held) != 0)
                return false;
        }
        return true;
    };

    WriteArchiveFile(Path, {Record("asciilookup.data", {table.begin(), table.end() - 1})});
    EXPECT_FALSE(LoadAsciiTable(*Controller.Archive, Controller.Shades));
    EXPECT_TRUE(holds([&](size_t i) { return (*saved)[i]; }));

    // One byte more than the table is a damaged record, refused before it is inflated.
    table.push_back(0);
    WriteArchiveFile(Path, {Record("asciilookup.data", table)});
    EXPECT_FALSE(LoadAsciiTable(*Controller.Archive, Controller.Shades));
    table.pop_back();

    WriteArchiveFile(Path, {Record("ASCIILookup.data", table)});  // keys match ignoring case
    EXPECT_TRUE(LoadAsciiTable(*Controller.Archive, Controller.Shades));
    EXPECT_TRUE(holds([&](size_t i) {
        TAsciiEntry e;
        std::memcpy(&e, table.data() + i * sizeof e, sizeof e);
        return e;
    }));
}

TEST_F(TLoading, MeshesLoadIntoNewSlotsAndFailuresAddNothing)
{
    const std::vector<uint8_t> mesh = MeshRecord();
    WriteArchiveFile(Path, {Record("box1.mesh", mesh), Record("cut.mesh", {mesh.begin(), mesh.end() - 1}),
                            Record("chamfer1.mesh", mesh)});
    EXPECT_EQ(LoadMesh(*Controller.Archive, "box1.mesh"), 0);
    EXPECT_EQ(LoadMesh(*Controller.Archive, "cut.mesh"), -1);
    EXPECT_EQ(LoadMesh(*Controller.Archive, "wormhole.mesh"), -1);
    EXPECT_EQ(LoadMesh(*Controller.Archive, "chamfer1.mesh"), 1);
    EXPECT_EQ(MeshList.Count(), 2);
}

// ShowError waits for Enter only on a terminal: give it an input that is none.
static void EndStandardInput() { ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr); }

// The music's failures each show their own message, without a prompt nobody could answer, and
// end start-up.
TEST_F(TLoading, MusicFailuresShowTheirMessages)
{
    EndStandardInput();
    struct TCase {
        const char* Name;
        std::vector<TPackEntry> Records;
        const char* Message;
    };
    const std::vector<uint8_t> junk(4000, 0x5A);
    TCase cases[] = {
        {"no module in the archive",
         {Record("other.data", junk)},
         "Failed loading music file.\ntarvo-demo: {}: has no record 'tune.it'"},
        {"a module the player rejects", {Record("tune.it", junk)}, "Failed loading music module."},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteArchiveFile(Path, std::move(c.Records));
        ASSERT_TRUE(Controller.Music.Open(false));  // the no-sound device always opens
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Controller.Music.Play(*Controller.Archive, Controller.Damage));
        const std::string shown = testing::internal::GetCapturedStdout();
        std::string expected = c.Message;
        if (const size_t path = expected.find("{}"); path != std::string::npos)
            expected.replace(path, 2, Path);
        EXPECT_EQ(shown, expected + "\n");
        BASS_Free();
    }
}

// A show without sound beats no show: the silent output takes the default one's place.
TEST(Music, NoSoundDevicePlaysOnTheSilentOutput)
{
    TDrivenClock clock;
    TShowStage stage;
    stage.BindPhysics();
    TDemoMain controller{clock, -1};
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(controller.Music.Open(false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_TRUE(controller.Music.PlaysSilently());
    BASS_Free();
}
