// What the console shows, read back from it where the system can: the Windows console's screen
// buffer is the picture itself, while a terminal is seen only by the emulator that draws it.
#pragma once

// Writes the console's cells on show to PATH, one row a line, each cell "char:fg:bg" in UTF-8
// with the attribute's colours as numbers (as tests/console/pane_cells.py prints a pane). False,
// with a message on standard error, where the console cannot be read or PATH not written.
bool WriteShownCells(const char* path);
