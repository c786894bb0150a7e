// TSystemSurface: a plain block of 32-bit pixels 0xAARRGGBB (in memory blue, green, red,
// alpha; alpha 255 opaque), rows packed without gaps. Every picture of the show lives in one.
// TSystemSurfaces: the owning list in which images are kept and found by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMemoryStream;
class TTXDb;

using TPixel = uint32_t;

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
        return Pixels[static_cast<size_t>(y) * Width + x];
    }

    // Address of row y, or null outside the surface.
    TPixel* ScanLine(int32_t y)
    {
        return y < 0 || y >= Height ? nullptr : Pixels.data() + static_cast<size_t>(y) * Width;
    }
    const TPixel* ScanLine(int32_t y) const
    {
        return y < 0 || y >= Height ? nullptr : Pixels.data() + static_cast<size_t>(y) * Width;
    }

    // Takes the source's size if it differs, then its pixels.
    void CopyFrom(const TSystemSurface& source);

    // Bilinear scaled copy of a source rectangle into a destination rectangle of this surface,
    // 16.16 fixed-point stepping. The destination rectangle is not clipped: it must lie inside.
    void StretchBilinear(const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                         int32_t sx, int32_t sy, int32_t sw, int32_t sh);

    // Reads an image record from the stream's position; raises EReadError on a short header.
    void LoadFromStream(TMemoryStream& stream);
    bool LoadFromArchive(const std::string& key, TTXDb& archive);

private:
    std::vector<TPixel> Pixels;
};

// Per channel, alpha included: (first * weight >> 8) + (second * (256 - weight) >> 8), capped at 255.
TPixel BlendPixels(TPixel first, TPixel second, int32_t weight);

class TSystemSurfaces {
public:
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    TSystemSurface* Item(int32_t index) const
    {
        return index < 0 || index >= Count() ? nullptr : Items[static_cast<size_t>(index)].get();
    }
    int32_t Add(std::unique_ptr<TSystemSurface> surface);
    int32_t AddNew(int32_t width, int32_t height);
    int32_t LoadFromArchive(const std::string& key, TTXDb& archive);
    // First surface whose Name equals the name ignoring ASCII case, or -1.
    int32_t IndexOf(const std::string& name) const;
    void RemoveAll() { Items.clear(); }

private:
    std::vector<std::unique_ptr<TSystemSurface>> Items;
};
