// The image record reader on arbitrary bytes: a load either fills the surface or raises
// EReadError (or bad_alloc for a picture within bounds that memory cannot hold).
#include "content/MemoryStreams.h"
#include "surfaces/SystemSurfaces.h"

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
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
