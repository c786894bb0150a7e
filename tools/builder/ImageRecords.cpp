/*
 * Flattens a surface into one byte vector, with header numbers and pixels passing through the same
 * low-byte-first writer, so the result does not depend on the host's byte order.
 */
#include "builder/ImageRecords.h"

#include "surfaces/SystemSurfaces.h"

namespace {
void PutInt32(std::vector<uint8_t>& out, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> MakeImageRecord(const TSystemSurface& surface, uint8_t format)
{
    std::vector<uint8_t> out;
    // 33 = 1 + 20 + 3 * 4 header bytes; a 160 x 100 surface gives 64033 in all.
    out.reserve(33 + static_cast<size_t>(surface.Width) * static_cast<size_t>(surface.Height) * 4);
    out.push_back(format);
    out.insert(out.end(), 20, 0);
    PutInt32(out, surface.Width);
    PutInt32(out, surface.Height);
    PutInt32(out, 1);
    for (int32_t y = 0; y < surface.Height; ++y) {
        const TPixel* row = surface.ScanLine(y);
        // Alpha is written whatever the format; 0x80FF0000 goes out as 00 00 FF 80.
        for (int32_t x = 0; x < surface.Width; ++x)
            PutInt32(out, static_cast<int32_t>(row[x]));
    }
    return out;
}
