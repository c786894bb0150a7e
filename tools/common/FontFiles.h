// Finds a font file of the installed Debian font packages by its file name.
#pragma once

#include <string>

// The full path of the first file called `fileName` under /usr/share/fonts (searched in a fixed,
// sorted order), or an empty string.
std::string FindFontFile(const std::string& fileName);
