// Every record of the archive `tarvo` that the builder makes, in the archive's order: the lookup
// tables for dot-pattern and for blended shades, the four fonts (image, then descriptor), the two
// pictures and the six meshes. The music module comes from its own tool and is appended by the
// caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TContentRecord {
    std::string Key;
    std::vector<uint8_t> Data;
};

// Empty when a font cannot be made (its file is missing); threads 0 uses every processor.
std::vector<TContentRecord> BuildContentRecords(unsigned threads = 0);
