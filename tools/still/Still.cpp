// tarvo-still POSITION PREFIX: runs the show offline from its start up to the music position
// POSITION and writes the frame shown there as PREFIX-surface.png (the 160 x 100 picture,
// enlarged 4 times) and PREFIX-cells.png (the 80 x 50 cells as a terminal shows them).
//
// Everything is exact and repeatable: a driven clock moves 1/60 s per frame, so there is one
// tick per frame, and the music plays on the no-sound device, pulled forward by the same 1/60 s
// (735 samples) before each frame, so its rows and instrument hits fire in step. Run it from
// the folder that holds the archive `tarvo`, as the show itself.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Consoles.h"
#include "app/Globals.h"
#include "app/Main.h"
#include "audio/Dynamic_Bass.h"
#include "common/ShowPictures.h"
#include "platform/Clocks.h"
#include "platform/TerminalDevices.h"

namespace {

constexpr double FrameMilliseconds = 1000.0 / 60.0;
constexpr DWORD FrameSamples = 44100 / 60;

}  // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const double target = argc == 3 ? std::strtod(argv[1], &end) : -1;
    if (argc != 3 || end == argv[1] || *end != '\0' || !(target >= 0 && target < 9)) {
        std::fprintf(stderr, "usage: tarvo-still POSITION PREFIX   (0 <= POSITION < 9)\n");
        return 2;
    }
    const std::string prefix = argv[2];

    TDrivenClock clock;
    auto terminal = std::make_unique<TMemoryTerminal>();
    TMemoryTerminal& screen = *terminal;
    FILE* quiet = std::fopen("/dev/null", "w");

    TShowHost host;
    host.Terminal = std::move(terminal);
    host.Clock = &clock;
    host.TextOut = quiet != nullptr ? quiet : stderr;
    host.AudioDevice = 0;
    bool written = false;
    int frames = 0;
    host.BeforeFrame = [&] {
        if (frames > 0 && MusicPosition.load() >= target) {
            written = WriteShowPictures(prefix, *RenderSurface, Console->Cells.data());
            return false;
        }
        ++frames;
        clock.Advance(FrameMilliseconds);
        RenderMusic(MusicHandle, nullptr, FrameSamples);
        screen.Output.clear();
        return true;
    };
    RunShow(std::move(host));
    if (quiet != nullptr)
        std::fclose(quiet);
    if (!written) {
        std::fprintf(stderr, "tarvo-still: the show did not reach %g (is the archive `tarvo` here?)\n", target);
        return 1;
    }
    std::printf("%s: position %.6f after %d frames\n", prefix.c_str(), static_cast<double>(MusicPosition.load()), frames);
    return 0;
}
