#include "common/OfflineShow.h"

#include <cstdio>
#include <memory>

#include "app/Main.h"
#include "audio/Dynamic_Bass.h"
#include "platform/Clocks.h"
#include "platform/TerminalDevices.h"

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
    if (!host.Options.Seed)
        host.Options.Seed = 0;  // what the driven clock, standing at 0, gave it as well
    bool started = false;
    host.BeforeFrame = [&] {
        started = true;
        // atFrame sees what the previous frame sent.
        const bool more = atFrame();
        screen.Output.clear();
        if (!more)
            return false;
        clock.Advance(OfflineFrameMilliseconds);
        RenderMusic(MusicHandle, nullptr, OfflineFrameSamples);
        return true;
    };
    RunShow(std::move(host));
    BASS_Free();  // the show leaves its music playing; a later run starts the library afresh
    if (quiet != nullptr)
        std::fclose(quiet);
    return started;
}
