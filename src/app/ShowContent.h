// The show's content tables, read from its archive into the lists and slots of
// globals/Globals.h. Every loader fails cleanly on a missing or damaged record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ShowSettings.h"

class TTXDb;

// The conversion table made for the way the terminal draws the shades (dot patterns or blended
// fills), or the Linux console's own when only 8 colours serve as backgrounds; the table in
// memory changes only when the whole record loaded.
bool LoadAsciiTable(TTXDb& archive, TShadeModel shades, bool eightBackgrounds = false);
// The record LoadAsciiTable reads for the terminal.
const char* AsciiTableRecord(TShadeModel shades, bool eightBackgrounds = false);
// The mesh's index in Meshes, or -1 (then nothing is added).
int32_t LoadMesh(TTXDb& archive, const std::string& key);
// The render surface, the fonts, the images and the meshes; the descriptor links resolve
// against the folder the archive is in. Every item is attempted; the key of the first that did
// not load or cannot serve the show, or empty when all did; then reason says what was wrong
// with it. Damage that the show can play through is added to damage, one line per record.
std::string LoadContentTables(TTXDb& archive, std::string& reason, std::vector<std::string>& damage);
