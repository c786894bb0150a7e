// Image records: a stored pixel format code, a header and the pixels.

#include "surfaces/SystemSurfaces.h"

#include "content/TalvexDb.h"
#include "streams/MemoryStreams.h"

#include <cstring>
#include <exception>

namespace {

// A channel of Bits bits at bit Shift, widened as v * 255 / (2^Bits - 1) truncated; a channel
// the format lacks (Bits 0) is 255.
template <int Shift, int Bits>
constexpr TPixel Widen(uint32_t stored)
{
    if constexpr (Bits == 0) {
        return 255;
    } else {
        constexpr uint32_t max = (1u << Bits) - 1;
        return ((stored >> Shift) & max) * 255 / max;
    }
}

// One stored pixel format: its size and where each channel sits (shift, bit count).
template <int Bytes, int BShift, int BBits, int GShift, int GBits, int RShift, int RBits, int AShift,
          int ABits>
struct TStoredFormat {
    static constexpr int64_t BytesPerPixel = Bytes;

    static constexpr TPixel Convert(uint32_t v)
    {
        return Widen<BShift, BBits>(v) | Widen<GShift, GBits>(v) << 8 | Widen<RShift, RBits>(v) << 16 |
               Widen<AShift, ABits>(v) << 24;
    }

    static void ConvertPixels(const uint8_t* in, TPixel* out, size_t count)
    {
        for (size_t i = 0; i < count; ++i, in += Bytes) {
            uint32_t v = in[0];
            if constexpr (Bytes == 2)
                v |= uint32_t{in[1]} << 8;
            out[i] = Convert(v);
        }
    }
};

//                            bytes  blue   green   red    alpha
using TFormat0 = TStoredFormat<1, 0, 2, 2, 3, 5, 3, 0, 0>;
using TFormat1 = TStoredFormat<2, 0, 5, 5, 6, 11, 5, 0, 0>;
using TFormat3 = TStoredFormat<2, 0, 5, 5, 5, 10, 5, 0, 0>;
using TFormat4 = TStoredFormat<2, 0, 4, 4, 4, 8, 4, 0, 0>;
using TFormat6 = TStoredFormat<2, 0, 5, 5, 5, 10, 5, 15, 1>;
using TFormat7 = TStoredFormat<2, 0, 4, 4, 4, 8, 4, 12, 4>;
using TFormat8 = TStoredFormat<2, 0, 2, 2, 3, 5, 3, 8, 8>;

// Formats 2, 5 and 9-127 hold the pixel as it is kept in memory.
struct TDirectFormat {
    static constexpr int64_t BytesPerPixel = 4;
    static void ConvertPixels(const uint8_t* in, TPixel* out, size_t count)
    {
        std::memcpy(out, in, count * 4);
    }
};

// Validates the header's sizes against the stream before anything is allocated, then fills the
// surface from the stream's bytes in one pass.
template <typename TFormat>
void LoadPixels(TSystemSurface& surface, TMemoryStream& stream, int32_t w, int32_t h, int32_t c)
{
    if (w < 0 || h < 0 || c < 0)
        throw EReadError("image header holds a negative size");
    const int64_t rows = int64_t{h} * c;
    if (w > MaxImagePixels || rows > MaxImagePixels || w * rows > MaxImagePixels)
        throw EReadError("image header announces an oversized picture");
    const int64_t pixels = w * rows;
    if (pixels * TFormat::BytesPerPixel > stream.Remaining())
        throw EReadError("image record is shorter than its header announces");

    surface.SetSize(w, static_cast<int32_t>(rows));
    if (pixels > 0)
        TFormat::ConvertPixels(stream.Memory() + stream.Position(), surface.Bits(),
                               static_cast<size_t>(pixels));
    stream.Seek(stream.Position() + pixels * TFormat::BytesPerPixel);
}

}  // namespace

void TSystemSurface::LoadFromStream(TMemoryStream& stream)
{
    const uint8_t code = ReadByte(stream) & 0x7F;
    if (!stream.Seek(stream.Position() + 20))
        throw EReadError("image header cut short");
    const int32_t w = ReadInt32(stream);
    const int32_t h = ReadInt32(stream);
    const int32_t c = ReadInt32(stream);
    switch (code) {
    case 0:
        LoadPixels<TFormat0>(*this, stream, w, h, c);
        break;
    case 1:
        LoadPixels<TFormat1>(*this, stream, w, h, c);
        break;
    case 3:
        LoadPixels<TFormat3>(*this, stream, w, h, c);
        break;
    case 4:
        LoadPixels<TFormat4>(*this, stream, w, h, c);
        break;
    case 6:
        LoadPixels<TFormat6>(*this, stream, w, h, c);
        break;
    case 7:
        LoadPixels<TFormat7>(*this, stream, w, h, c);
        break;
    case 8:
        LoadPixels<TFormat8>(*this, stream, w, h, c);
        break;
    default:
        LoadPixels<TDirectFormat>(*this, stream, w, h, c);
        break;
    }
    if (code == 2)
        ForceOpaque();
}

bool TSystemSurface::LoadFromArchive(const std::string& key, TTXDb& archive)
{
    if (!archive.EnsureOpen())
        return false;
    TMemoryStream stream;
    if (!archive.ReadStream(key, stream, MaxImageRecordBytes))
        return false;
    stream.Seek(0);
    try {
        LoadFromStream(stream);
        return true;
    } catch (const std::exception&) {
        // A damaged header raises EReadError; a picture within bounds that still cannot be
        // allocated raises bad_alloc. Either way the record is no image this show can use.
        return false;
    }
}
