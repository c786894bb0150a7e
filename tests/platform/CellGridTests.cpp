// The grid the picture gets on a terminal: its size in cells and where it sits.
#include <gtest/gtest.h>

#include "app/ShowSettings.h"
#include "platform/CellGrid.h"

TEST(CellGrid, LargestGridOfThePicturesShapeCentredOnTheTerminal)
{
    const struct {
        int32_t Columns, Rows, CellWidth, CellHeight;
        TCellGrid Grid;
    } cases[] = {
        {80, 24, 1, 2, {77, 24, 1, 0}},
        {80, 50, 1, 2, {80, 25, 0, 12}},
        {160, 50, 1, 2, {160, 50, 0, 0}},
        {200, 60, 1, 2, {192, 60, 4, 0}},
        {80, 50, 1, 1, {80, 50, 0, 0}},
        {80, 24, 6, 13, {80, 23, 0, 0}},  // xterm's 6 x 13 font
        {120, 40, 8, 16, {120, 38, 0, 1}},
        {16, 5, 1, 2, {16, 5, 0, 0}},
        {15, 30, 1, 2, {}},
        {80, 4, 1, 2, {}},                         // too small: the notice
        {65535, 65535, 1, 2, {1000, 313, 0, 93}},  // past the caps: as large as they allow
        {80, 24, 0, 2, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseGrid(c.Columns, c.Rows, c.CellWidth, c.CellHeight, RenderWidth, RenderHeight), c.Grid)
            << c.Columns << " x " << c.Rows << " at " << c.CellWidth << ":" << c.CellHeight;
}

TEST(CellGrid, FixedGridIsCentredOrTopLeftWhenItDoesNotFit)
{
    EXPECT_EQ(PlaceGrid(80, 50, 100, 60), (TCellGrid{80, 50, 10, 5}));
    EXPECT_EQ(PlaceGrid(80, 50, 80, 24), (TCellGrid{80, 50, 0, 0}));
}
