/*
 * Paints the cells into a surface of its own, then writes that and an enlarged copy of the given
 * picture as opaque PNGs.
 */
#include "common/ShowPictures.h"

#include "common/CellPictures.h"
#include "common/PngWriter.h"
#include "surfaces/SystemSurfaces.h"

TSystemSurface Enlarged(const TSystemSurface& source, int32_t factor)
{
    TSystemSurface big;
    big.SetSize(source.Width * factor, source.Height * factor);
    // With factor 4, columns 0 to 3 read source column 0 and columns 4 to 7 column 1.
    for (int32_t y = 0; y < big.Height; ++y)
        for (int32_t x = 0; x < big.Width; ++x)
            big.ScanLine(y)[x] = source.GetPixel(x / factor, y / factor);
    return big;
}

bool WriteShowPictures(const std::string& prefix, const TSystemSurface& surface, const TCharCell* cells)
{
    const TCellPainter painter;
    TSystemSurface shown;
    painter.Paint(cells, ConsoleWidth, ConsoleHeight, shown);
    // If the first file fails, the second is not tried.
    return WritePng(prefix + "-surface.png", Enlarged(surface, 4)) && WritePng(prefix + "-cells.png", shown);
}
