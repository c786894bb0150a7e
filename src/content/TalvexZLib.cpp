#include "content/TalvexZLib.h"

#include <algorithm>
#include <zlib.h>

namespace {

constexpr size_t InflateWholeBlock = size_t{16} << 20;

// Ends the zlib state on every way out, including the exceptions raised below.
struct TInflateState {
    z_stream Stream{};
    bool Live = false;
    ~TInflateState()
    {
        if (Live)
            inflateEnd(&Stream);
    }
};

[[noreturn]] void RaiseZLib(int code, const z_stream& stream)
{
    throw EZDecompressionError(code, stream.msg ? stream.msg : zError(code));
}

void StartInflate(TInflateState& state, const void* input, uint32_t inputSize)
{
    z_stream& zs = state.Stream;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(input));
    zs.avail_in = inputSize;
    if (const int rc = inflateInit(&zs); rc != Z_OK)
        RaiseZLib(rc, zs);
    state.Live = true;
}

// A stream that asks for a preset dictionary can make no progress without one: an error
// rather than a loop that waits for output for ever.
void CheckInflate(int rc, const z_stream& stream)
{
    if (rc < 0 || rc == Z_NEED_DICT)
        RaiseZLib(rc, stream);
}

}  // namespace

void InflateBuffer(const void* input, uint32_t inputSize, std::vector<uint8_t>& output, size_t limit)
{
    output.clear();
    TInflateState state;
    StartInflate(state, input, inputSize);
    z_stream& zs = state.Stream;

    // The block starts at the input size rounded up to 256 bytes and grows by at least that
    // step, doubling so that a large record is not copied over and over. A known result of
    // moderate size is allocated whole at once; a larger claim is only believed as the bytes
    // actually arrive.
    const size_t step = (size_t(inputSize) + 255u) / 256u * 256u + (inputSize == 0 ? 256u : 0u);
    const size_t cap = limit + 1;
    size_t produced = 0;
    output.resize(cap <= InflateWholeBlock ? cap : std::min(cap, step));
    for (;;) {
        const size_t room = std::min<size_t>(output.size() - produced, std::numeric_limits<uInt>::max());
        zs.next_out = output.data() + produced;
        zs.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        CheckInflate(rc, zs);
        if (rc == Z_STREAM_END)
            break;
        if (zs.avail_out == 0) {
            if (output.size() >= cap)
                break;  // more than limit bytes: the caller's length check rejects it
            output.resize(std::min(cap, output.size() + std::max(step, output.size())));
        }
    }
    output.resize(produced);
}

size_t InflatePieces(const void* input, uint32_t inputSize, std::span<uint8_t> piece, size_t limit,
                     const std::function<void(std::span<const uint8_t>)>& take)
{
    TInflateState state;
    StartInflate(state, input, inputSize);
    z_stream& zs = state.Stream;
    const size_t cap = limit + 1;
    size_t produced = 0;
    for (;;) {
        const size_t room =
            std::min({piece.size(), cap - produced, size_t{std::numeric_limits<uInt>::max()}});
        zs.next_out = piece.data();
        zs.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        CheckInflate(rc, zs);
        const size_t filled = room - zs.avail_out;
        produced += filled;
        if (filled > 0)
            take(piece.first(filled));
        // Past the limit the caller's length check rejects it.
        if (rc == Z_STREAM_END || produced == cap)
            return produced;
    }
}
