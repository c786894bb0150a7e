#include "platform/CellGrid.h"

#include <algorithm>

namespace {

// a * b / c rounded to the nearest, in 64 bits: the products of terminal sizes and pixel sizes
// can pass 2^31.
int32_t ScaleRounded(int64_t a, int64_t b, int64_t c)
{
    return static_cast<int32_t>((2 * a * b + c) / (2 * c));
}

}  // namespace

TCellGrid ChooseGrid(int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight,
                     int32_t pictureWidth, int32_t pictureHeight)
{
    columns = std::min(columns, MaxTerminalColumns);
    rows = std::min(rows, MaxTerminalRows);
    if (columns < MinTerminalColumns || rows < MinTerminalRows || cellWidth <= 0 || cellHeight <= 0 ||
        pictureWidth <= 0 || pictureHeight <= 0)
        return {};
    // Full width first; if that is too tall, full height and the width that goes with it.
    int32_t width = columns;
    int32_t height =
        ScaleRounded(int64_t{width} * cellWidth, pictureHeight, int64_t{pictureWidth} * cellHeight);
    if (height > rows) {
        height = rows;
        width = std::min(columns, ScaleRounded(int64_t{height} * cellHeight, pictureWidth,
                                               int64_t{pictureHeight} * cellWidth));
    }
    if (width <= 0 || height <= 0)
        return {};
    return PlaceGrid(width, height, columns, rows);
}

TCellGrid PlaceGrid(int32_t gridColumns, int32_t gridRows, int32_t columns, int32_t rows)
{
    return {gridColumns, gridRows, std::max(0, (columns - gridColumns) / 2),
            std::max(0, (rows - gridRows) / 2)};
}
