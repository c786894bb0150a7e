/*
 * Refuses every request: it prints the reason and returns false.
 */
#include "ShownCells.h"

#include <cstdio>

bool WriteShownCells(const char*)
{
    std::fputs("held-frame: a terminal's cells are seen only through the emulator that draws them\n", stderr);
    return false;
}
