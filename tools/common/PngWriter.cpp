/*
 * Writes 32-bit pixels to a PNG file through libpng's simplified API; the surface overload only
 * passes its size and bits to the pixel overload, which does the checks and the work.
 */
#include "common/PngWriter.h"

#include <png.h>

#include <vector>

#include "surfaces/SystemSurfaces.h"

bool WritePng(const std::string& path, int32_t width, int32_t height, const uint32_t* pixels, bool keepAlpha)
{
    if (width <= 0 || height <= 0 || pixels == nullptr)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // 0xAARRGGBB little-endian is blue, green, red, alpha in memory: libpng's BGRA.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> opaque;
    const uint32_t* source = pixels;
    // The caller's pixels are const, so alpha is forced to 255 in a copy: 0x00123456 becomes
    // 0xFF123456.
    if (!keepAlpha) {
        opaque.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
        for (uint32_t& p : opaque)
            p |= 0xFF000000u;
        source = opaque.data();
    }
    // The stride counts components, four to a pixel; being positive, it puts the first row at the
    // top.
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, source, width * 4, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool WritePng(const std::string& path, const TSystemSurface& surface, bool keepAlpha)
{
    return WritePng(path, surface.Width, surface.Height, surface.Bits(), keepAlpha);
}
