// The whole content load on an arbitrary archive: the bytes become the archive file `tarvo`
// and the show's controller loads everything from it (table, fonts, pictures, meshes, music
// on the no-sound device) into fresh lists, as a start of the show does. Loading either
// succeeds or fails with its message; the sanitizers catch the rest.
//
// The font descriptors are read through links into the archive next to the program, so the
// archive is written there: run one process of this target per build folder.
#include "app/Main.h"
#include "audio/Dynamic_Bass.h"
#include "common/ShowStage.h"
#include "content/TalvexDb.h"
#include "content/TalvexXML.h"
#include "platform/Clocks.h"
#include "platform/ProgramPaths.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string& ArchivePath()
{
    static const std::string path = ProgramFolder() + "tarvo";
    return path;
}

// The controller and the physics objects it builds in live as long as the process.
struct TStage {
    TDrivenClock Clock;
    TShowStage Show;
    TNewtonObjects& Bodies = Show.BindPhysics();
    TDemoMain Controller{Clock, 0};
    TStage() { Controller.Archive->SetFileName(ArchivePath()); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Failures print their message and wait for the return key: give them nowhere to wait.
    if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout))
        std::abort();
    std::atexit([] { std::remove(ArchivePath().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TStage* stage = new TStage;
    FILE* file = std::fopen(ArchivePath().c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // What loading fills, made afresh for each input and unbound again before it goes.
    TShowStage lists;
    lists.Bind(Surfaces);
    lists.Bind(Fonts);
    lists.Bind(Meshes);
    lists.Set(RenderSurface, static_cast<TSystemSurface*>(nullptr));
    stage->Controller.LoadContent();
    UnloadBass();
    return 0;
}
