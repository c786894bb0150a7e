// A program started with standard input, output or error closed would hand those numbers to the
// next files it opens, and then read keys from an archive or write pictures into one. Each
// closed one of the three is filled with the null device before anything else is opened.
#pragma once

void FillClosedStandardDescriptors();
