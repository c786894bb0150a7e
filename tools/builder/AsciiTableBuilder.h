// The colour-to-character table "asciilookup.data": for every colour of 7 bits per channel
// (index = blue >> 1 | (green >> 1) << 7 | (red >> 1) << 14), the console cell that shows it
// best and the colour that cell stands for, 5 bytes per entry (character, attribute, blue,
// green, red), 2^21 entries.
//
// Candidates are the 16 console colours as background under a blank and every foreground /
// background pair under the shade blocks, mixed in the terminal's model (common/CellModel.h);
// the nearest by CIELAB 1976 distance wins, the first in candidate order on ties (blanks before
// shades, so solid colours are blank cells). With all 16 backgrounds the full block and the dark
// shade show exactly the colours of a blank and a light shade with the colours swapped, so they
// add nothing; with 8 they are how the bright colours reach the whole or most of a cell.
#pragma once

#include <cstdint>
#include <vector>

#include "common/CellModel.h"
#include "surfaces/AsciiDraw.h"

// The 8-bit colour (0xRRGGBB) an index (AsciiIndex) stands for: each 7-bit channel v widened to v << 1 | v >> 6,
// so 0 stays 0 and 127 becomes 255.
uint32_t AsciiIndexColor(int32_t index);

struct TAsciiCandidate {
    uint8_t Char;
    uint8_t Attr;
    TRgbF Color;  // what the cell shows, not rounded
};

// The Linux console takes only the first 8 of its 16 colours as backgrounds; its default font
// (code page 437) draws the blank, the shades and the full block.
constexpr uint32_t LinuxConsoleBackgrounds = 8;

// The distinct candidates in the model with backgrounds 0 to backgrounds - 1, in tie-breaking
// order.
template <TShadeMix Mix>
std::vector<TAsciiCandidate> AsciiCandidates(uint32_t backgrounds = 16);

// The whole table; threads 0 uses every processor. Same bytes for any thread count.
template <TShadeMix Mix = TerminalShadeMix>
std::vector<uint8_t> BuildAsciiTable(unsigned threads = 0, uint32_t backgrounds = 16);

// Builds the table and hands it to the show's converter, as loading the archive would; false
// when the converter refuses it.
bool LoadBuiltAsciiTable();

struct TAsciiTableQuality {
    double MeanDeltaE = 0;
    double P95DeltaE = 0;
    double MaxDeltaE = 0;
};

// How far each entry's cell, shown in the given model, lies from the colour of its index
// (CIELAB 1976), over all 2^21 entries.
template <TShadeMix Mix = TerminalShadeMix>
TAsciiTableQuality MeasureAsciiTable(const std::vector<uint8_t>& table, unsigned threads = 0);
