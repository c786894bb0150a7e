#include "surfaces/SystemSurfaces.h"

#include "content/MemoryStreams.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void TSystemSurface::SetSize(int32_t width, int32_t height)
{
    Width = width;
    Height = height;
    Pitch = width * 4;
    Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    Pixels.shrink_to_fit();
}

void TSystemSurface::Clear(TPixel colour)
{
    std::fill(Pixels.begin(), Pixels.end(), colour);
}

void TSystemSurface::ForceOpaque()
{
    for (TPixel& p : Pixels)
        p |= 0xFF000000u;
}

void TSystemSurface::CopyFrom(const TSystemSurface& source)
{
    if (source.Width != Width || source.Height != Height)
        SetSize(source.Width, source.Height);
    Pixels = source.Pixels;
}

// ---------------------------------------------------------------------------------------------
// Bilinear scaled copy. One stepping loop; the mixers only differ in how they do the three
// per-channel blends, and both give exactly BlendPixels' results.

namespace {

struct TScalarMixer {
    static TPixel Mix(TPixel p00, TPixel p10, TPixel p01, TPixel p11, int32_t wx, int32_t wy)
    {
        const TPixel top = BlendPixels(p10, p00, wx);
        const TPixel bottom = BlendPixels(p11, p01, wx);
        return BlendPixels(bottom, top, wy);
    }
};

#if defined(__SSE2__)
struct TSse2Mixer {
    // The four channels of two pixels in 16-bit lanes. With weights 0-255 the products stay
    // below 65536 and each blended channel below 256, so the final saturating pack never
    // clips and BlendPixels' cap is matched.
    static __m128i Lerp(__m128i first, __m128i second, int32_t weight)
    {
        const __m128i f = _mm_mullo_epi16(first, _mm_set1_epi16(static_cast<int16_t>(weight)));
        const __m128i s = _mm_mullo_epi16(second, _mm_set1_epi16(static_cast<int16_t>(256 - weight)));
        return _mm_add_epi16(_mm_srli_epi16(f, 8), _mm_srli_epi16(s, 8));
    }

    static __m128i Widen2(TPixel lo, TPixel hi)
    {
        const __m128i packed = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int32_t>(lo)),
                                                  _mm_cvtsi32_si128(static_cast<int32_t>(hi)));
        return _mm_unpacklo_epi8(packed, _mm_setzero_si128());
    }

    static TPixel Mix(TPixel p00, TPixel p10, TPixel p01, TPixel p11, int32_t wx, int32_t wy)
    {
        // Lanes 0-3 blend the top pair, lanes 4-7 the bottom pair, in one go.
        const __m128i rows = Lerp(Widen2(p10, p11), Widen2(p00, p01), wx);
        const __m128i bottom = _mm_unpackhi_epi64(rows, rows);
        const __m128i result = Lerp(bottom, rows, wy);
        return static_cast<TPixel>(_mm_cvtsi128_si32(_mm_packus_epi16(result, result)));
    }
};
#endif

// The source row y, or null when y is outside the source (its samples are then 0).
const TPixel* SourceRow(const TSystemSurface& source, int64_t y)
{
    return y < 0 || y >= source.Height ? nullptr : source.ScanLine(static_cast<int32_t>(y));
}

TPixel Sample(const TPixel* row, int64_t x, int64_t width)
{
    return row != nullptr && static_cast<uint64_t>(x) < static_cast<uint64_t>(width) ? row[x] : 0;
}

// Steps are formed in 64 bits: a source wider than 32767 pixels would overflow the 16.16
// product in 32 bits, and the positions stay exact for any rectangle a caller can name.
template <typename TMixer>
void Stretch(TSystemSurface& dest, const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
             int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    assert(dw >= 1 && dh >= 1 && dx >= 0 && dy >= 0 && dx + dw <= dest.Width && dy + dh <= dest.Height);
    const int64_t xs = (int64_t{sw} - 1) * 65536 / dw;  // truncates toward zero
    const int64_t ys = (int64_t{sh} - 1) * 65536 / dh;
    const int64_t width = source.Width;
    int64_t fy = int64_t{sy} * 65536;
    for (int32_t r = 0; r < dh; ++r, fy += ys) {
        const int64_t y = fy >> 16;
        const auto wy = static_cast<int32_t>((fy & 0xFFFF) >> 8);
        const TPixel* row0 = SourceRow(source, y);
        const TPixel* row1 = SourceRow(source, y + 1);
        TPixel* out = dest.ScanLine(dy + r) + dx;
        int64_t fx = int64_t{sx} * 65536;
        for (int32_t i = 0; i < dw; ++i, fx += xs) {
            const int64_t x = fx >> 16;
            const auto wx = static_cast<int32_t>((fx & 0xFFFF) >> 8);
            out[i] = TMixer::Mix(Sample(row0, x, width), Sample(row0, x + 1, width),
                                 Sample(row1, x, width), Sample(row1, x + 1, width), wx, wy);
        }
    }
}

}  // namespace

void TSystemSurface::StretchBilinearScalar(const TSystemSurface& source, int32_t dx, int32_t dy,
                                           int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                                           int32_t sh)
{
    Stretch<TScalarMixer>(*this, source, dx, dy, dw, dh, sx, sy, sw, sh);
}

#if defined(__SSE2__)
void TSystemSurface::StretchBilinearSse2(const TSystemSurface& source, int32_t dx, int32_t dy,
                                         int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                                         int32_t sh)
{
    Stretch<TSse2Mixer>(*this, source, dx, dy, dw, dh, sx, sy, sw, sh);
}
#endif

void TSystemSurface::StretchBilinear(const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
                                     int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
#if defined(__SSE2__)
    Stretch<TSse2Mixer>(*this, source, dx, dy, dw, dh, sx, sy, sw, sh);
#else
    Stretch<TScalarMixer>(*this, source, dx, dy, dw, dh, sx, sy, sw, sh);
#endif
}

// ---------------------------------------------------------------------------------------------
// Image records.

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
using TFormat0 = TStoredFormat<1,    0, 2,  2, 3,   5, 3,  0, 0>;
using TFormat1 = TStoredFormat<2,    0, 5,  5, 6,  11, 5,  0, 0>;
using TFormat3 = TStoredFormat<2,    0, 5,  5, 5,  10, 5,  0, 0>;
using TFormat4 = TStoredFormat<2,    0, 4,  4, 4,   8, 4,  0, 0>;
using TFormat6 = TStoredFormat<2,    0, 5,  5, 5,  10, 5, 15, 1>;
using TFormat7 = TStoredFormat<2,    0, 4,  4, 4,   8, 4, 12, 4>;
using TFormat8 = TStoredFormat<2,    0, 2,  2, 3,   5, 3,  8, 8>;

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
    case 0: LoadPixels<TFormat0>(*this, stream, w, h, c); break;
    case 1: LoadPixels<TFormat1>(*this, stream, w, h, c); break;
    case 3: LoadPixels<TFormat3>(*this, stream, w, h, c); break;
    case 4: LoadPixels<TFormat4>(*this, stream, w, h, c); break;
    case 6: LoadPixels<TFormat6>(*this, stream, w, h, c); break;
    case 7: LoadPixels<TFormat7>(*this, stream, w, h, c); break;
    case 8: LoadPixels<TFormat8>(*this, stream, w, h, c); break;
    default: LoadPixels<TDirectFormat>(*this, stream, w, h, c); break;
    }
    if (code == 2)
        ForceOpaque();
}

// ---------------------------------------------------------------------------------------------

int32_t TSystemSurfaces::Add(std::unique_ptr<TSystemSurface> surface)
{
    Items.push_back(std::move(surface));
    return Count() - 1;
}

int32_t TSystemSurfaces::AddNew(int32_t width, int32_t height)
{
    const int32_t index = Add(std::make_unique<TSystemSurface>());
    Items.back()->SetSize(width, height);
    return index;
}

int32_t TSystemSurfaces::IndexOf(const std::string& name) const
{
    const auto lower = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
    const auto equal = [&](const std::string& a) {
        return a.size() == name.size() &&
               std::equal(a.begin(), a.end(), name.begin(), [&](char x, char y) {
                   return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
               });
    };
    for (int32_t i = 0; i < Count(); ++i)
        if (equal(Items[static_cast<size_t>(i)]->Name))
            return i;
    return -1;
}
