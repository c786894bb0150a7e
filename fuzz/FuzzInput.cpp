// The terminal input decoder on arbitrary bytes, fed in pieces at times the bytes choose, as
// reads from a terminal (or whatever stands in for one) bring them.
#include "platform/InputDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TInputDecoder decoder;
    int64_t now = 0;
    // Each piece: a length byte, a time step byte, then that many bytes of input.
    for (size_t at = 0; at + 2 <= size;) {
        const size_t length = data[at];
        now += int64_t{data[at + 1]} * 1'000'000;
        at += 2;
        const size_t n = length < size - at ? length : size - at;
        decoder.Feed(data + at, n, now);
        decoder.Idle(now);
        at += n;
        for (TKeyPress key; decoder.NextKey(key);) {
        }
    }
    int32_t width = 0;
    int32_t height = 0;
    if (decoder.CellSize(width, height) && (width <= 0 || height <= 0 || width > 1000 || height > 1000))
        __builtin_trap();
    decoder.TakeStatusReports();
    return 0;
}
