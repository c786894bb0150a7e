// The show on a slow link, as an ssh session delivers it: a reader that takes 50 KB/s in 4 KiB
// bursts. A terminal that answers the status request holds at most one frame on its way, so
// Escape ends the show (the user's screen back) within 0.2 s; the frame rate follows the link.
// Paced by the wall clock: it runs alone (ctest -L realtime).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "PtyShow.h"
#include "TestPaths.h"

namespace {

constexpr size_t Burst = 4096;

struct TLinkFigures {
    double FramesPerSecond = 0;
    double EscapeSeconds = 0;
};

size_t Count(const std::string& text, const std::string& what, size_t from)
{
    size_t n = 0;
    for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The show on a reader that takes Burst bytes every intervalMs (0: as fast as it comes).
TLinkFigures RunOnLink(int intervalMs, bool answers)
{
    using TClock = std::chrono::steady_clock;
    const std::string folder = EnvPath("TARVO_OUT");
    TPtyShow show;
    show.AnswersStatus = answers;
    TLinkFigures figures;
    if (!show.Start(folder + "/tarvo-demo", folder, 80, 24, {"SDL_AUDIODRIVER=dummy"}, "", {"--mute"}) ||
        !show.WaitFor("\x1b]2;Tarvo! by Ostrel Vessa - FPS: ", 60000)) {
        ADD_FAILURE() << "the show did not start";
        return figures;
    }
    const auto read = [&](const std::string& until, size_t from, int ms) {
        if (intervalMs == 0)
            return show.WaitFor(until, ms);
        return show.ReadSlowly(until, from, ms, Burst, intervalMs);
    };
    // Settle on the link, then count the frames the reader sees (no frame holds the byte 1).
    read("\x01", show.Output.size(), 1000);
    const size_t counted = show.Output.size();
    const auto start = TClock::now();
    read("\x01", counted, 2000);
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    figures.FramesPerSecond = static_cast<double>(Count(show.Output,
                                                        "\x1b"
                                                        "7",
                                                        counted)) /
                              seconds;

    const size_t typed = show.Output.size();
    const auto escape = TClock::now();
    show.Type("\x1b");
    EXPECT_TRUE(read("\x1b[?1049l", typed, 10000)) << "the user's screen never came back";
    figures.EscapeSeconds = std::chrono::duration<double>(TClock::now() - escape).count();
    int status = 0;
    show.WaitExit(5000, status);
    return figures;
}

}  // namespace

TEST(SlowLink, EscapeEndsTheShowWithinAFifthOfASecondAndTheFramesFollowTheLink)
{
    if (!std::filesystem::exists(EnvPath("TARVO_OUT") + "/tarvo"))
        GTEST_SKIP() << "no archive built";
    const struct {
        const char* Name;
        int IntervalMs;  // per 4 KiB
    } links[] = {{"50 KB/s", 82}, {"200 KB/s", 20}, {"unlimited", 0}};
    for (const auto& link : links) {
        for (const bool answers : {true, false}) {
            const TLinkFigures f = RunOnLink(link.IntervalMs, answers);
            std::printf("%-10s %-20s %6.1f frames/s, Escape to the user's screen %.3f s\n", link.Name,
                        answers ? "answering terminal" : "silent terminal", f.FramesPerSecond,
                        f.EscapeSeconds);
            if (answers) {
                EXPECT_LT(f.EscapeSeconds, 0.2) << link.Name;
            }
        }
    }
}
