#include "audio/ModuleChecks.h"

#include <cstring>

namespace {

// The header's counts, the order list after it, then one 32-bit offset per instrument, sample
// and pattern.
constexpr size_t OrderCountAt = 0x20;
constexpr size_t OrderListAt = 0xC0;
constexpr size_t SampleHeaderBytes = 0x50;
constexpr size_t SampleLengthAt = 0x30;  // in sample frames
constexpr size_t SampleFlagsAt = 0x12;
constexpr size_t SampleDataAt = 0x48;
constexpr uint8_t SampleHasData = 0x01, Sample16Bit = 0x02, SampleStereo = 0x04, SampleCompressed = 0x08;
constexpr size_t PatternHeaderBytes = 8;  // packed length, row count, four unused

uint64_t Little(std::span<const uint8_t> bytes, size_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t{bytes[at + i]} << (8 * i);
    return value;
}

}  // namespace

bool ItModuleIsWhole(std::span<const uint8_t> bytes)
{
    const uint64_t size = bytes.size();
    if (size < OrderListAt || std::memcmp(bytes.data(), "IMPM", 4) != 0)
        return false;
    const uint64_t orders = Little(bytes, OrderCountAt, 2);
    const uint64_t instruments = Little(bytes, OrderCountAt + 2, 2);
    const uint64_t samples = Little(bytes, OrderCountAt + 4, 2);
    const uint64_t patterns = Little(bytes, OrderCountAt + 6, 2);
    const uint64_t sampleOffsets = OrderListAt + orders + 4 * instruments;
    const uint64_t patternOffsets = sampleOffsets + 4 * samples;
    if (patternOffsets + 4 * patterns > size)
        return false;
    for (uint64_t s = 0; s < samples; ++s) {
        const uint64_t header = Little(bytes, static_cast<size_t>(sampleOffsets + 4 * s), 4);
        if (header + SampleHeaderBytes > size)
            return false;
        const auto field = [&](size_t at, size_t width) {
            return Little(bytes, static_cast<size_t>(header + at), width);
        };
        const uint64_t flags = field(SampleFlagsAt, 1);
        if ((flags & SampleHasData) == 0)
            continue;
        const uint64_t frameBytes =
            uint64_t{(flags & Sample16Bit) != 0 ? 2u : 1u} * ((flags & SampleStereo) != 0 ? 2u : 1u);
        const uint64_t start = field(SampleDataAt, 4);
        const uint64_t stored = (flags & SampleCompressed) != 0 ? 1 : field(SampleLengthAt, 4) * frameBytes;
        if (start + stored > size)
            return false;
    }
    for (uint64_t p = 0; p < patterns; ++p) {
        // Offset 0 is an empty pattern of 64 rows, stored nowhere.
        const uint64_t at = Little(bytes, static_cast<size_t>(patternOffsets + 4 * p), 4);
        if (at == 0)
            continue;
        if (at + PatternHeaderBytes > size ||
            at + PatternHeaderBytes + Little(bytes, static_cast<size_t>(at), 2) > size)
            return false;
    }
    return true;
}
