// Counts of the work a frame does — triangles, spans and pixels drawn; cells, bytes and colour
// changes sent to the terminal — for benchmarks and reports. They cost nothing in the shipped
// build: TARVO_COUNT compiles to nothing unless the build defines TARVO_PROFILE (the profile
// kind of tools/build does). Counted on the program thread only.
#pragma once

#include <cstdint>

struct TWorkCounters {
    uint64_t Triangles = 0;
    uint64_t Spans = 0;
    uint64_t Pixels = 0;
    uint64_t Cells = 0;
    uint64_t Bytes = 0;
    uint64_t ColourChanges = 0;
};

#if defined(TARVO_PROFILE)
inline TWorkCounters WorkCounters;
#define TARVO_COUNT(field, amount) (WorkCounters.field += static_cast<uint64_t>(amount))
#else
#define TARVO_COUNT(field, amount) ((void)0)
#endif
