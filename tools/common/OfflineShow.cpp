#include "common/OfflineShow.h"

#include <cstdio>
#include <memory>

#include "app/Main.h"
#include "audio/Dynamic_Bass.h"
#include "platform/Clocks.h"
#include "platform/TerminalDevices.h"

namespace {

constexpr double FrameMilliseconds = 1000.0 / 60.0;
constexpr DWORD FrameSamples = 44100 / 60;

}  // namespace

bool RunShowOffline(const std::function<bool()>& atFrame, const TShowOptions& options)
{
    TDrivenClock clock;
    auto terminal = std::make_unique<TMemoryTerminal>();
    TMemoryTerminal& screen = *terminal;
    FILE* quiet = std::fopen("/dev/null", "w");
    TShowHost host;
    host.Terminal = std::move(terminal);
    host.Clock = &clock;
    host.TextOut = quiet != nullptr ? quiet : stderr;
    host.AudioDevice = 0;
    host.Options = options;
    bool started = false;
    host.BeforeFrame = [&] {
        started = true;
        // atFrame sees what the previous frame sent.
        const bool more = atFrame();
        screen.Output.clear();
        if (!more)
            return false;
        clock.Advance(FrameMilliseconds);
        RenderMusic(MusicHandle, nullptr, FrameSamples);
        return true;
    };
    RunShow(std::move(host));
    BASS_Free();  // the show leaves its music playing; a later run starts the library afresh
    if (quiet != nullptr)
        std::fclose(quiet);
    return started;
}
