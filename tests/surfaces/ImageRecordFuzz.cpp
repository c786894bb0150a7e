// libFuzzer entry: any bytes as an image record. A load either gives a surface of exactly the
// announced size or raises EReadError with the surface untouched; the sanitizers catch the rest.
#include "content/MemoryStreams.h"
#include "surfaces/SystemSurfaces.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0);
    TSystemSurface surface;
    try {
        surface.LoadFromStream(stream);
    } catch (const EReadError&) {
        if (surface.Width != 0 || surface.Height != 0 || surface.Bits() != nullptr)
            std::abort();
        return 0;
    }
    if (static_cast<int64_t>(surface.Width) * surface.Height > MaxImagePixels)
        std::abort();
    return 0;
}
