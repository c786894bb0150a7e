/*
 * Resolves the options to one grid: classic outranks a fixed size, which outranks fitting.
 */
#include "app/GridFit.h"

bool FitNeedsCellShape(const TShowOptions& options)
{
    // A fixed grid needs both sizes: with 100 columns and 0 rows, FitGrid ignores the 100 and fits
    // by shape.
    return !options.Classic && (options.GridColumns <= 0 || options.GridRows <= 0);
}

TCellGrid FitGrid(const TShowOptions& options, int32_t columns, int32_t rows, int32_t cellWidth,
                  int32_t cellHeight)
{
    if (options.Classic)
        return {ConsoleWidth, ConsoleHeight, 0, 0};
    if (!FitNeedsCellShape(options))
        return PlaceGrid(options.GridColumns, options.GridRows, columns, rows);
    return ChooseGrid(columns, rows, cellWidth, cellHeight, RenderWidth, RenderHeight);
}
