// The work counters of a timed loop as Google Benchmark counters, per iteration: take a
// snapshot before the loop and report after it. Only the profile build kind counts; other
// builds report nothing.
#pragma once

#include <benchmark/benchmark.h>

#include "platform/Counters.h"

#if defined(TARVO_PROFILE)
inline TWorkCounters WorkSnapshot() { return WorkCounters; }

inline void ReportWork(benchmark::State& state, const TWorkCounters& before)
{
    const auto report = [&](const char* name, uint64_t now, uint64_t then) {
        if (now != then)
            state.counters[name] =
                benchmark::Counter(static_cast<double>(now - then), benchmark::Counter::kAvgIterations);
    };
    report("triangles", WorkCounters.Triangles, before.Triangles);
    report("spans", WorkCounters.Spans, before.Spans);
    report("pixels", WorkCounters.Pixels, before.Pixels);
    report("cells", WorkCounters.Cells, before.Cells);
    report("bytes", WorkCounters.Bytes, before.Bytes);
    report("colour_changes", WorkCounters.ColourChanges, before.ColourChanges);
}
#else
inline TWorkCounters WorkSnapshot() { return {}; }
inline void ReportWork(benchmark::State&, const TWorkCounters&) {}
#endif
