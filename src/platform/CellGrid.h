// Where the picture's cells sit on the terminal: the grid's size in cells and the offset of its
// top-left cell. ChooseGrid fits the picture to a terminal so that, counted in the terminal's
// cell aspect, it keeps its own shape; it depends on nothing but its arguments, so a terminal in
// memory that answers the same gets the same grid.
#pragma once

#include <cstdint>

struct TCellGrid {
    int32_t Columns = 0;
    int32_t Rows = 0;
    int32_t Left = 0;
    int32_t Top = 0;

    bool Empty() const { return Columns <= 0 || Rows <= 0; }
    int32_t CellCount() const { return Columns * Rows; }
    friend bool operator==(const TCellGrid&, const TCellGrid&) = default;
};

// Below this a picture is no longer a picture: the show says so instead.
constexpr int32_t MinTerminalColumns = 16;
constexpr int32_t MinTerminalRows = 5;

// Terminal sizes past these are treated as these, so that a wild size report cannot make the
// show allocate without bound.
constexpr int32_t MaxTerminalColumns = 1000;
constexpr int32_t MaxTerminalRows = 500;

// The largest grid inside columns x rows whose shape, with cells cellWidth : cellHeight, is
// pictureWidth : pictureHeight to the nearest cell, centred; empty when the terminal is smaller
// than MinTerminalColumns x MinTerminalRows.
TCellGrid ChooseGrid(int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight,
                     int32_t pictureWidth, int32_t pictureHeight);

// A grid of the given size centred on the terminal, or in its top-left corner when it does not
// fit (the part past the terminal's edge is not shown).
TCellGrid PlaceGrid(int32_t gridColumns, int32_t gridRows, int32_t columns, int32_t rows);
