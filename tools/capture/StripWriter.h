// A strip of stills as one PNG: equal pictures in rows of up to four, left to right, top to
// bottom, with nothing between them (each frame has its own black margin).
#pragma once

#include <cstdint>
#include <string>

#include "capture/CaptureOptions.h"
#include "surfaces/SystemSurfaces.h"

class TStripWriter {
public:
    void Open(const std::string& path, int32_t count, int32_t width, int32_t height);
    // The next still; its size must be the one opened with.
    bool AddFrame(const TSystemSurface& picture);
    // Writes the PNG; false when it cannot be written.
    bool Close();
    // The errno of the failed write.
    int Error() const { return ErrorNumber; }

private:
    std::string Path;
    int32_t Count = 0;
    int32_t Added = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int ErrorNumber = 0;
    TSystemSurface Strip;
};
