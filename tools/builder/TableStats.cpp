// tarvo-tablestats: builds the lookup table for each mixing model, and the Linux console's of 8
// backgrounds, and reports how well each shows every colour when the terminal mixes in each
// model.
#include <chrono>
#include <cstdio>

#include "builder/AsciiTableBuilder.h"

template <TShadeMix Built>
static void Report(const char* name, uint32_t backgrounds = 16)
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<uint8_t> table = BuildAsciiTable<Built>(0, backgrounds);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const TAsciiTableQuality s = MeasureAsciiTable<TShadeMix::Srgb>(table);
    const TAsciiTableQuality l = MeasureAsciiTable<TShadeMix::Linear>(table);
    std::printf("table for %-6s (%zu candidates, %.0f ms): seen as sRGB fills mean %.2f p95 %.2f max %.2f;"
                " seen as dot patterns mean %.2f p95 %.2f max %.2f\n",
                name, AsciiCandidates<Built>(backgrounds).size(), ms, s.MeanDeltaE, s.P95DeltaE, s.MaxDeltaE,
                l.MeanDeltaE, l.P95DeltaE, l.MaxDeltaE);
}

int main()
{
    Report<TShadeMix::Srgb>("sRGB");
    Report<TShadeMix::Linear>("linear");
    Report<TShadeMix::Linear>("console", LinuxConsoleBackgrounds);
}
