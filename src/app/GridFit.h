// The grid the picture gets on a terminal, as the show's options ask for it: the designed
// 80 x 50 in the top-left corner (classic), a fixed grid centred, or by default the largest
// grid of the picture's shape, centred. A pure function of the options and the terminal.
#pragma once

#include <cstdint>

#include "app/ShowSettings.h"
#include "platform/CellGrid.h"
#include "platform/ConsoleCells.h"

// Whether the grid depends on the shape of the terminal's cells, which may have to be asked.
bool FitNeedsCellShape(const TShowOptions& options);
// columns x rows: the terminal's size in cells; cellWidth : cellHeight their shape, in any unit.
TCellGrid FitGrid(const TShowOptions& options, int32_t columns, int32_t rows, int32_t cellWidth,
                  int32_t cellHeight);
