/*
 * Gathers equal stills into one picture in memory, sized on opening, and writes it as a PNG only
 * in Close.
 */
#include "capture/StripWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/PngWriter.h"

void TStripWriter::Open(const std::string& path, int32_t count, int32_t width, int32_t height)
{
    Path = path;
    Count = count;
    Width = width;
    Height = height;
    Strip.SetSize(width * std::min(count, StillsPerRow),
                  height * ((count + StillsPerRow - 1) / StillsPerRow));
    // Opaque black, so the places of stills that are never added show as black.
    Strip.Clear(0xFF000000u);
}

bool TStripWriter::AddFrame(const TSystemSurface& picture)
{
    if (Added >= Count || picture.Width != Width || picture.Height != Height)
        return false;
    // With four to a row, the sixth still (Added is 5) goes to column 1 of row 1.
    const int32_t left = Added % StillsPerRow * Width, top = Added / StillsPerRow * Height;
    for (int32_t y = 0; y < Height; ++y)
        std::memcpy(Strip.ScanLine(top + y) + left, picture.ScanLine(y),
                    static_cast<size_t>(Width) * sizeof(TPixel));
    ++Added;
    return true;
}

bool TStripWriter::Close()
{
    // Cleared first, so that an old value is not taken for this write's error.
    errno = 0;
    if (WritePng(Path, Strip))
        return true;
    // libpng fails on the file's own calls, whose errno it leaves; anything else is its own fault.
    ErrorNumber = errno != 0 ? errno : EIO;
    return false;
}
