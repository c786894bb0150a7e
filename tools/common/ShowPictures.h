// The two pictures the looking tools write of a frame: PREFIX-surface.png, the 160 x 100
// picture enlarged 4 times, pixel for pixel; and PREFIX-cells.png, the 80 x 50 cells as a
// terminal shows them (in a sub-pixel look: its block cells, each drawn as its sub-pixel
// rectangles).
#pragma once

#include <string>

#include "app/Consoles.h"

class TSystemSurface;

// A copy `factor` times as wide and tall, each pixel a square block.
TSystemSurface Enlarged(const TSystemSurface& source, int32_t factor);

// False when a file cannot be written.
bool WriteShowPictures(const std::string& prefix, const TSystemSurface& surface, const TCharCell* cells);
bool WriteShowPictures(const std::string& prefix, const TSystemSurface& surface, TBlockLook look,
                       const TBlockCell* cells);
