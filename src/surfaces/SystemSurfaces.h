// TSystemSurface: a plain block of 32-bit pixels 0xAARRGGBB (in memory blue, green, red,
// alpha; alpha 255 opaque), rows packed without gaps. Every picture of the show lives in one.
// TSystemSurfaces: the owning list in which images are kept and found by name.
//
// Image records (keys ending in ".image"), little-endian:
//   byte 0      format code; the low 7 bits pick the stored pixel format, bit 7 is ignored
//   bytes 1-20  not interpreted
//   21, 25, 29  signed 32-bit width W, height H of one picture, count C of pictures
//   33 ...      H * C rows of W stored pixels, top row first, no gaps
// The C pictures are stacked, so the surface becomes W x (H * C). A header with a negative
// size, more than MaxImagePixels pixels, or more pixel bytes than the record holds, fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMemoryStream;
class TTXDb;

using TPixel = uint32_t;

// Larger than any picture the show draws by a wide margin; past it a header is damage, not art.
constexpr int64_t MaxImagePixels = int64_t{16384} * 16384;
// The largest image record (a font picture or an image) read from the archive.
constexpr int64_t MaxImageRecordBytes = int64_t{64} << 20;

class TSystemSurface {
public:
    std::string Name;

    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Pitch = 0;  // bytes per row, always Width * 4

    TPixel* Bits() { return Pixels.empty() ? nullptr : Pixels.data(); }
    const TPixel* Bits() const { return Pixels.empty() ? nullptr : Pixels.data(); }

    // Resizes (old content is lost) and clears to 0.
    void SetSize(int32_t width, int32_t height);
    void Clear(TPixel colour);
    void ForceOpaque();

    // 0 outside the surface.
    TPixel GetPixel(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= Width || y >= Height)
            return 0;
        return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
    }

    // Address of row y, or null outside the surface.
    TPixel* ScanLine(int32_t y)
    {
        return y < 0 || y >= Height ? nullptr
                                    : Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width);
    }
    const TPixel* ScanLine(int32_t y) const
    {
        return y < 0 || y >= Height ? nullptr
                                    : Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width);
    }

    // Takes the source's size if it differs, then its pixels.
    void CopyFrom(const TSystemSurface& source);

    // Bilinear scaled copy of a source rectangle into a destination rectangle of this surface,
    // 16.16 fixed-point stepping; samples outside the source surface count as 0. The
    // destination rectangle is not clipped: dw, dh >= 1 and the rectangle inside this surface.
    // Mixes the channels in vector lanes; its plain twin gives the same pixels.
    void StretchBilinear(const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                         int32_t sx, int32_t sy, int32_t sw, int32_t sh);

    // Reads an image record from the stream's position. Raises EReadError when the header is
    // cut short or announces a picture that is negative, too large, or longer than the stream;
    // the surface is left unchanged then.
    void LoadFromStream(TMemoryStream& stream);
    // False when the archive cannot be opened or the record is missing, damaged or no image.
    bool LoadFromArchive(const std::string& key, TTXDb& archive);

private:
    std::vector<TPixel> Pixels;
};

// Per channel, alpha included: (first * weight >> 8) + (second * (256 - weight) >> 8), capped at
// 255. Weight 0 gives the second pixel exactly; 255 loses up to 1 per channel of the first.
constexpr TPixel BlendPixels(TPixel first, TPixel second, int32_t weight)
{
    TPixel result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t a = static_cast<int32_t>((first >> shift) & 0xFF);
        const int32_t b = static_cast<int32_t>((second >> shift) & 0xFF);
        int32_t c = ((a * weight) >> 8) + ((b * (256 - weight)) >> 8);
        c = c > 255 ? 255 : c;
        result |= static_cast<TPixel>(c) << shift;
    }
    return result;
}

class TSystemSurfaces {
public:
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    TSystemSurface* Item(int32_t index) const
    {
        return index < 0 || index >= Count() ? nullptr : Items[static_cast<size_t>(index)].get();
    }
    int32_t Add(std::unique_ptr<TSystemSurface> surface);
    int32_t AddNew(int32_t width, int32_t height);
    // Loads the image record `key` as a new surface named after the key; its index, or -1.
    int32_t LoadFromArchive(const std::string& key, TTXDb& archive);
    // First surface whose Name equals the name ignoring ASCII case, or -1.
    int32_t IndexOf(const std::string& name) const;
    void RemoveAll() { Items.clear(); }

private:
    std::vector<std::unique_ptr<TSystemSurface>> Items;
};
