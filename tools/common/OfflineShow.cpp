/*
 * Drives the show from its own BeforeFrame hook, so that no real time is involved: each call
 * advances the clock and renders an equal stretch of music. The hook shares the terminal, sample
 * buffer and frame counter with RunShowOffline, which keeps them alive until RunShow returns. The
 * shorter overload wraps its callback and calls the full one.
 */
#include "common/OfflineShow.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/Main.h"
#include "audio/Dynamic_Bass.h"
#include "platform/Clocks.h"
#include "platform/TerminalDevices.h"

namespace {

constexpr int64_t SampleRate = 44100;

}  // namespace

DWORD MusicSamplesOfFrame(int64_t frame, int32_t fps)
{
    // The difference of two running totals, so rounding never accumulates: at 64 frames a second
    // frame 0 gets 689 samples and frame 15 gets 690, making 11025 after 16 frames.
    return static_cast<DWORD>((frame + 1) * SampleRate / fps - frame * SampleRate / fps);
}

bool RunShowOffline(const TOfflineShow& show)
{
    const int32_t fps = show.FramesPerSecond > 0 ? show.FramesPerSecond : 60;
    const double frameMilliseconds = 1000.0 / fps;
    // Two channels, and one sample more than the rounded-down share, which some frames need.
    std::vector<float> samples(static_cast<size_t>(2 * (SampleRate / fps + 1)));
    TDrivenClock clock;
    auto terminal = std::make_unique<TMemoryTerminal>();
    // Taken before the pointer moves into the host; the hook still needs the object.
    TMemoryTerminal& screen = *terminal;
    screen.Columns = show.Columns;
    screen.Rows = show.Rows;
    screen.PixelWidth = show.PixelWidth;
    screen.PixelHeight = show.PixelHeight;
    FILE* quiet = std::fopen("/dev/null", "w");
    TShowHost host;
    host.Terminal = std::move(terminal);
    host.Clock = &clock;
    host.TextOut = quiet != nullptr ? quiet : stderr;
    host.AudioDevice = 0;
    host.Options = show.Options;
    if (!host.Options.Seed)
        host.Options.Seed = 0;  // what the driven clock, standing at 0, gave it as well
    // The pictures do not depend on the environment the tool runs in.
    if (!host.Options.Colours)
        host.Options.Colours = TColourSupport{TColourDepth::Direct, false};
    bool started = false;
    int64_t frame = 0;
    host.BeforeFrame = [&] {
        // Set before the caller can stop the show, so stopping at the first frame still counts as
        // started.
        started = true;
        const bool goOn = !show.AtFrame || show.AtFrame(screen);
        screen.Output.clear();
        if (!goOn)
            return false;
        clock.Advance(frameMilliseconds);
        const DWORD count = MusicSamplesOfFrame(frame++, fps);
        const bool keep = show.AtMusic && show.KeepMusic;
        const DWORD got = RenderMusic(MusicHandle, keep ? samples.data() : nullptr, count);
        if (!show.AtMusic)
            return true;
        std::span<const float> kept;
        if (keep) {
            // The buffer is reused, so a short render would leave the previous frame's samples in
            // the tail. Counts are per channel, hence the factor 2.
            std::fill(samples.begin() + 2 * got, samples.begin() + 2 * count, 0.0f);
            kept = std::span<const float>(samples.data(), size_t{2} * count);
        }
        show.AtMusic(screen, kept, got < count);
        return true;
    };
    RunShow(std::move(host));
    BASS_Free();  // the show leaves its music playing; a later run starts the library afresh
    if (quiet != nullptr)
        std::fclose(quiet);
    return started;
}

bool RunShowOffline(const std::function<bool()>& atFrame, const TShowOptions& options)
{
    TOfflineShow show;
    show.Options = options;
    // An empty atFrame is not skipped here, unlike an unset AtFrame.
    show.AtFrame = [&](TMemoryTerminal&) { return atFrame(); };
    return RunShowOffline(show);
}
