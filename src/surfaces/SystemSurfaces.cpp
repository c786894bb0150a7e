#include "surfaces/SystemSurfaces.h"

#include <algorithm>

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
