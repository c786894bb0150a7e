// The designed picture as the console holds it: one CHAR_INFO per cell, the code page 437
// character as UTF-16 (so the console's own code page does not matter) and the attribute as
// the table gives it.
#pragma once

#include <windows.h>

#include <cstddef>

#include "platform/ConsoleCells.h"
#include "platform/Cp437.h"

inline void ToCharInfo(const TCharCell* cells, size_t count, CHAR_INFO* out)
{
    for (size_t i = 0; i < count; ++i) {
        out[i].Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode[cells[i].Char]);
        out[i].Attributes = cells[i].Attr;
    }
}
