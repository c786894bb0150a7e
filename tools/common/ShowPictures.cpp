/*
 * Writes a frame as two PNG files under a common prefix, the enlarged surface and the painted
 * cells. Both overloads use the default painter's cell size, but block cells carry their own
 * colours and go through PaintBlockPattern one by one.
 */
#include "common/ShowPictures.h"

#include "common/CellPictures.h"
#include "common/PngWriter.h"
#include "surfaces/SystemSurfaces.h"

TSystemSurface Enlarged(const TSystemSurface& source, int32_t factor)
{
    TSystemSurface big;
    big.SetSize(source.Width * factor, source.Height * factor);
    // Integer division repeats the pixels: at factor 4, columns 4 to 7 all read source column 1.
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
    // If the first file fails, the second is not attempted.
    return WritePng(prefix + "-surface.png", Enlarged(surface, 4)) && WritePng(prefix + "-cells.png", shown);
}

bool WriteShowPictures(const std::string& prefix, const TSystemSurface& surface, TBlockLook look,
                       const TBlockCell* cells)
{
    const TCellPainter painter;
    TSystemSurface shown;
    // Sized by hand, as PaintBlockPattern does not do it.
    shown.SetSize(ConsoleWidth * painter.CellWidth(), ConsoleHeight * painter.CellHeight());
    for (int32_t row = 0; row < ConsoleHeight; ++row)
        for (int32_t column = 0; column < ConsoleWidth; ++column) {
            const TBlockCell& cell = cells[row * ConsoleWidth + column];
            // A glyph without a pattern in this look gives a negative value and draws as plain
            // background.
            const int32_t pattern = PatternOf(look, cell.Glyph);
            PaintBlockPattern(shown, column, row, painter.CellWidth(), painter.CellHeight(), BlockRows(look),
                              pattern < 0 ? 0 : static_cast<uint32_t>(pattern), cell.Fore, cell.Back);
        }
    return WritePng(prefix + "-surface.png", Enlarged(surface, 4)) && WritePng(prefix + "-cells.png", shown);
}
