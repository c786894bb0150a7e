#include "surfaces/SystemSurfaces.h"

#include "content/MemoryStreams.h"
#include "content/TalvexDb.h"
#include "content/TalvexXML.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <exception>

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

void TSystemSurface::Clear(TPixel colour) { std::fill(Pixels.begin(), Pixels.end(), colour); }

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
// Bilinear scaled copy. One stepping loop; the samplers differ only in whether they test the
// source's bounds, the mixers only in how they do the three per-channel blends, and every
// combination gives exactly BlendPixels' results.

namespace {

// Two horizontally adjacent samples, (x, y) in the low half and (x + 1, y) in the high half.
using TSamplePair = uint64_t;

TSamplePair MakePair(TPixel left, TPixel right) { return left | TSamplePair{right} << 32; }

struct TScalarMixer {
    static TPixel Mix(TSamplePair top, TSamplePair bottom, int32_t wx, int32_t wy)
    {
        const TPixel a = BlendPixels(static_cast<TPixel>(top >> 32), static_cast<TPixel>(top), wx);
        const TPixel b = BlendPixels(static_cast<TPixel>(bottom >> 32), static_cast<TPixel>(bottom), wx);
        return BlendPixels(b, a, wy);
    }
};

#if defined(__SSE2__)
struct TSse2Mixer {
    // Channels in 16-bit lanes. With weights 0-255 every product stays below 65536 and every
    // blended channel below 256, so the final saturating pack never clips and BlendPixels' cap
    // is matched.
    // [256 - w] x 4, then [w] x 4: 256 - w is (w XOR 0xFFFF) + 257 in 16 bits.
    static __m128i Weights(int32_t weight)
    {
        const __m128i flip = _mm_set_epi16(0, 0, 0, 0, -1, -1, -1, -1);
        const __m128i bias = _mm_set_epi16(0, 0, 0, 0, 257, 257, 257, 257);
        return _mm_add_epi16(_mm_xor_si128(_mm_set1_epi16(static_cast<int16_t>(weight)), flip), bias);
    }

    static TPixel Mix(TSamplePair top, TSamplePair bottom, int32_t wx, int32_t wy)
    {
        const __m128i zero = _mm_setzero_si128();
        // Left samples take 256 - wx, right samples wx; each product is shifted on its own,
        // as BlendPixels does, before the pairs are added.
        const __m128i wxLanes = Weights(wx);
        const __m128i t = _mm_srli_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(top)), zero), wxLanes),
            8);
        const __m128i b = _mm_srli_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(bottom)), zero),
                            wxLanes),
            8);
        // Lanes 0-3: the top blend a; lanes 4-7: the bottom blend b.
        const __m128i rows = _mm_add_epi16(_mm_unpacklo_epi64(t, b), _mm_unpackhi_epi64(t, b));
        const __m128i y = _mm_srli_epi16(_mm_mullo_epi16(rows, Weights(wy)), 8);
        const __m128i result = _mm_add_epi16(y, _mm_unpackhi_epi64(y, y));
        return static_cast<TPixel>(_mm_cvtsi128_si32(_mm_packus_epi16(result, result)));
    }
};
#endif

// Samples outside the source surface are 0, as GetPixel gives them.
struct TCheckedSampler {
    static const TPixel* Row(const TSystemSurface& source, int64_t y)
    {
        return y < 0 || y >= source.Height ? nullptr : source.ScanLine(static_cast<int32_t>(y));
    }
    static TSamplePair Pair(const TPixel* row, int64_t x, int64_t width)
    {
        const auto at = [&](int64_t i) {
            return row != nullptr && static_cast<uint64_t>(i) < static_cast<uint64_t>(width) ? row[i] : 0;
        };
        return MakePair(at(x), at(x + 1));
    }
};

// For calls whose every sample lies inside the source, the controller's among them.
struct TInsideSampler {
    static const TPixel* Row(const TSystemSurface& source, int64_t y)
    {
        return source.ScanLine(static_cast<int32_t>(y));
    }
    static TSamplePair Pair(const TPixel* row, int64_t x, int64_t)
    {
        TSamplePair pair;
        std::memcpy(&pair, row + x, sizeof pair);
        return pair;
    }
};

struct TSteps {
    int64_t xs, ys;
};

template <typename TMixer, typename TSampler>
void StretchRows(TSystemSurface& dest, const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
                 int32_t dh, int32_t sx, int32_t sy, TSteps steps)
{
    const int64_t width = source.Width;
    int64_t fy = int64_t{sy} * 65536;
    for (int32_t r = 0; r < dh; ++r, fy += steps.ys) {
        const int64_t y = fy >> 16;
        const auto wy = static_cast<int32_t>((fy & 0xFFFF) >> 8);
        const TPixel* row0 = TSampler::Row(source, y);
        const TPixel* row1 = TSampler::Row(source, y + 1);
        TPixel* out = dest.ScanLine(dy + r) + dx;
        int64_t fx = int64_t{sx} * 65536;
        for (int32_t i = 0; i < dw; ++i, fx += steps.xs) {
            const int64_t x = fx >> 16;
            const auto wx = static_cast<int32_t>((fx & 0xFFFF) >> 8);
            out[i] = TMixer::Mix(TSampler::Pair(row0, x, width), TSampler::Pair(row1, x, width), wx, wy);
        }
    }
}

// True when the samples at first and first + 1, ..., last and last + 1 (positions in 16.16) all
// lie in 0 .. size - 1; the positions between them lie between them.
bool Inside(int64_t first, int64_t last, int32_t size)
{
    return std::min(first, last) >= 0 && (std::max(first, last) >> 16) + 1 < size;
}

// Steps are formed in 64 bits: a source wider than 32767 pixels would overflow the 16.16
// product in 32 bits, and the positions stay exact for any rectangle a caller can name.
template <typename TMixer>
void Stretch(TSystemSurface& dest, const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
             int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    assert(dw >= 1 && dh >= 1 && dx >= 0 && dy >= 0 && dx + dw <= dest.Width && dy + dh <= dest.Height);
    const TSteps steps{(int64_t{sw} - 1) * 65536 / dw, (int64_t{sh} - 1) * 65536 / dh};  // toward zero
    const int64_t fx0 = int64_t{sx} * 65536, fy0 = int64_t{sy} * 65536;
    if (Inside(fx0, fx0 + (dw - 1) * steps.xs, source.Width) &&
        Inside(fy0, fy0 + (dh - 1) * steps.ys, source.Height))
        StretchRows<TMixer, TInsideSampler>(dest, source, dx, dy, dw, dh, sx, sy, steps);
    else
        StretchRows<TMixer, TCheckedSampler>(dest, source, dx, dy, dw, dh, sx, sy, steps);
}

}  // namespace

void TSystemSurface::StretchBilinearScalar(const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
                                           int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    Stretch<TScalarMixer>(*this, source, dx, dy, dw, dh, sx, sy, sw, sh);
}

#if defined(__SSE2__)
void TSystemSurface::StretchBilinearSse2(const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
                                         int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    Stretch<TSse2Mixer>(*this, source, dx, dy, dw, dh, sx, sy, sw, sh);
}
#endif

void TSystemSurface::StretchBilinear(const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
                                     int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
#if defined(__SSE2__)
    StretchBilinearSse2(source, dx, dy, dw, dh, sx, sy, sw, sh);
#else
    StretchBilinearScalar(source, dx, dy, dw, dh, sx, sy, sw, sh);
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

int32_t TSystemSurfaces::LoadFromArchive(const std::string& key, TTXDb& archive)
{
    auto surface = std::make_unique<TSystemSurface>();
    surface->Name = LinkRelativePath(key);
    if (!surface->LoadFromArchive(key, archive))
        return -1;
    return Add(std::move(surface));
}

int32_t TSystemSurfaces::IndexOf(const std::string& name) const
{
    const auto lower = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
    const auto equal = [&](const std::string& a) {
        return a.size() == name.size() && std::equal(a.begin(), a.end(), name.begin(), [&](char x, char y) {
                   return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
               });
    };
    for (int32_t i = 0; i < Count(); ++i)
        if (equal(Items[static_cast<size_t>(i)]->Name))
            return i;
    return -1;
}
