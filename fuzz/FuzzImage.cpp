// The image record reader on arbitrary bytes: a load either gives a surface within the size
// bound or raises EReadError with the surface left empty (bad_alloc for a picture within
// bounds that memory cannot hold). The sanitizers catch the rest.
#include "streams/MemoryStreams.h"
#include "surfaces/SystemSurfaces.h"

#include <cstdlib>
#include <new>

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
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (static_cast<int64_t>(surface.Width) * surface.Height > MaxImagePixels)
        std::abort();
    return 0;
}
