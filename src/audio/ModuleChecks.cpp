/*
 * Measures a module against its own header, reading counts, offsets and lengths without decoding
 * samples or patterns. ItModuleShape first makes sure that the offset tables fit, then follows
 * them to the samples and, through the order list, to the patterns. Little checks no bounds, so
 * its callers compare with the size beforehand. Positions are 64-bit sums of fields of at most 32
 * bits, so they cannot wrap round.
 */
#include "audio/ModuleChecks.h"

#include <cstring>
#include <vector>

namespace {

// The header's counts, the order list after it, then one 32-bit offset per instrument, sample
// and pattern.
constexpr size_t CountsAt = 0x20;
constexpr size_t OrderListAt = 0xC0;
constexpr uint8_t EndOfSong = 255;
constexpr uint8_t SkipOrder = 254;
constexpr size_t SampleHeaderBytes = 0x50;
constexpr size_t SampleFlagsAt = 0x12;
constexpr size_t SampleLengthAt = 0x30;  // in sample frames
constexpr size_t SampleDataAt = 0x48;
constexpr uint8_t SampleHasData = 0x01, Sample16Bit = 0x02, SampleStereo = 0x04, SampleCompressed = 0x08;
constexpr size_t PatternHeaderBytes = 8;  // packed length, row count, four unused

// Lowest byte first: 34 12 reads as 0x1234. The caller guarantees that at + width lies within the
// bytes.
uint64_t Little(std::span<const uint8_t> bytes, uint64_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t{bytes[static_cast<size_t>(at) + i]} << (8 * i);
    return value;
}

bool SampleWhole(std::span<const uint8_t> bytes, uint64_t header)
{
    if (header + SampleHeaderBytes > bytes.size())
        return false;
    const uint64_t flags = Little(bytes, header + SampleFlagsAt, 1);
    // A sample without data needs only its header.
    if ((flags & SampleHasData) == 0)
        return true;
    const uint64_t frameBytes =
        uint64_t{(flags & Sample16Bit) != 0 ? 2u : 1u} * ((flags & SampleStereo) != 0 ? 2u : 1u);
    // Length counts frames, so 1000 frames of 16-bit stereo take 4000 bytes. A compressed sample
    // counts as one byte, which tests that its start is there.
    const uint64_t stored =
        (flags & SampleCompressed) != 0 ? 1 : Little(bytes, header + SampleLengthAt, 4) * frameBytes;
    return Little(bytes, header + SampleDataAt, 4) + stored <= bytes.size();
}

// Offset 0 is an empty pattern of 64 rows, stored nowhere.
bool PatternWhole(std::span<const uint8_t> bytes, uint64_t at)
{
    // The header is tested before its length field is read.
    return at == 0 || (at + PatternHeaderBytes <= bytes.size() &&
                       at + PatternHeaderBytes + Little(bytes, at, 2) <= bytes.size());
}

}  // namespace

TModuleShape ItModuleShape(std::span<const uint8_t> bytes)
{
    TModuleShape shape;
    if (bytes.size() < OrderListAt || std::memcmp(bytes.data(), "IMPM", 4) != 0)
        return shape;
    const uint64_t orders = Little(bytes, CountsAt, 2);
    const uint64_t instruments = Little(bytes, CountsAt + 2, 2);
    const uint64_t samples = Little(bytes, CountsAt + 4, 2);
    const uint64_t patterns = Little(bytes, CountsAt + 6, 2);
    // Orders take one byte each, offsets four: 10 orders, 2 instruments and 3 samples put the
    // sample table at 210 and the pattern table at 222.
    const uint64_t sampleOffsets = OrderListAt + orders + 4 * instruments;
    const uint64_t patternOffsets = sampleOffsets + 4 * samples;
    if (patternOffsets + 4 * patterns > bytes.size())
        return shape;
    shape.IsModule = true;
    shape.SamplesWhole = true;
    for (uint64_t s = 0; s < samples && shape.SamplesWhole; ++s)
        shape.SamplesWhole = SampleWhole(bytes, Little(bytes, sampleOffsets + 4 * s, 4));
    // Orders 0, 1, 254, 2, 255 count as 3 when their patterns are whole: 254 is passed over and
    // 255 ends the song.
    for (uint64_t o = 0; o < orders; ++o) {
        const uint64_t pattern = bytes[static_cast<size_t>(OrderListAt + o)];
        if (pattern == EndOfSong)
            break;
        if (pattern == SkipOrder)
            continue;
        // Comparing with the pattern count first keeps the offset read inside the table.
        if (pattern >= patterns || !PatternWhole(bytes, Little(bytes, patternOffsets + 4 * pattern, 4)))
            break;
        ++shape.SongOrders;
    }
    return shape;
}
