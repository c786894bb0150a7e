// held-frame FRAMES HOLD_MS CELLS [SHOW OPTIONS...]: the show on the process's own terminal with
// the clock of the offline tools (one 60th of a second a frame, the music pulled forward by the
// same time, no sound), held for HOLD_MS after its FRAMES-th frame and then ended as Escape ends
// it. Two builds of the show, on two systems, thus put the same moment on their terminals for an
// emulator to compare. Unless CELLS is "-", the cells on show at the end of the hold are also
// written to the file CELLS, where the console can be read back (ShownCells.h).
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

#include "ShownCells.h"
#include "app/CommandLine.h"
#include "app/Consoles.h"
#include "app/Main.h"
#include "audio/Dynamic_Bass.h"
#include "globals/Globals.h"
#include "platform/Clocks.h"
#include "platform/Signals.h"

namespace {

constexpr int32_t FramesPerSecond = 60;
constexpr DWORD SamplesPerFrame = 44100 / FramesPerSecond;

bool ReadCount(std::string_view text, int32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int32_t frames = 0;
    int32_t holdMs = 0;
    if (argc < 4 || !ReadCount(argv[1], frames) || !ReadCount(argv[2], holdMs)) {
        std::fputs("usage: held-frame FRAMES HOLD_MS CELLS|- [SHOW OPTIONS...]\n", stderr);
        return 2;
    }
    const std::string_view cellsPath = argv[3];
    argv[3] = argv[0];
    TCommandLine line = ParseCommandLine({argv + 3, static_cast<size_t>(argc - 3)});
    if (!line.Run) {
        std::fputs(line.Text.c_str(), line.TextIsError ? stderr : stdout);
        return line.Status;
    }
    TDrivenClock clock;
    TShowHost host;
    host.Clock = &clock;
    host.AudioDevice = 0;
    host.Options = std::move(line.Options);
    int32_t shown = 0;
    bool cellsWritten = true;
    host.BeforeFrame = [&] {
        if (shown++ == frames) {
            // The last frame may have been held back for a terminal that had not yet answered
            // for the one before: it is offered again until it is there. A console that can be
            // read back has no replies to wait for, and has it after the first offer.
            Console->Flush();
            if (cellsPath != "-")
                cellsWritten = WriteShownCells(cellsPath.data());  // a whole argument: NUL-terminated
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
            // A request to end (the emulator's server going, which hangs the terminal up) ends
            // the hold too.
            while (std::chrono::steady_clock::now() < end && !TerminationRequested()) {
                Console->Flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return false;
        }
        clock.Advance(1000.0 / FramesPerSecond);
        RenderMusic(MusicHandle, nullptr, SamplesPerFrame);
        return true;
    };
    const int status = RunShow(std::move(host));
    return cellsWritten ? status : 1;
}
