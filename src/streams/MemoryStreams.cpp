/*
 * Moves bytes between callers and a growable memory block, and builds exact-length typed reads on
 * top of any TStream. The typed readers go through ReadBuffer, which turns a short read into
 * EReadError, so they never return a partly filled value. Seek keeps Pos within the data, and
 * Write and Read rely on that.
 */
#include "streams/MemoryStreams.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the readers assume a little-endian host");

bool TMemoryStream::Seek(int64_t position)
{
    if (position < 0 || position > Size())
        return false;
    Pos = position;
    return true;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // Existing bytes are overwritten and only the excess grows the block: 4 bytes written at 8
    // into a block of 10 make it 12 long.
    const auto end = static_cast<size_t>(Pos + count);
    if (end > Data.size())
        Data.resize(end);
    std::memcpy(Data.data() + Pos, buffer, static_cast<size_t>(count));
    Pos += count;
    return count;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    const int64_t n = std::clamp<int64_t>(count, 0, Remaining());
    if (n > 0)
        std::memcpy(buffer, Data.data() + Pos, static_cast<size_t>(n));
    Pos += n;
    return n;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    // Tested before anything is copied, so a request that is too long leaves the position where it
    // was.
    if (count < 0 || count > Remaining())
        throw EReadError("stream read error");
    // A stream may still deliver less than Remaining promised, as a file read can.
    if (Read(buffer, count) != count)
        throw EReadError("stream read error");
}

int64_t TMemoryStream::WriteBlock(std::vector<uint8_t>&& block)
{
    // A stream that already has content gets the block copied in at the current position instead.
    if (!Data.empty())
        return Write(block.data(), static_cast<int64_t>(block.size()));
    Data = std::move(block);
    Pos = Size();
    return Size();
}

void TMemoryStream::Clear()
{
    Data.clear();
    Data.shrink_to_fit();
    Pos = 0;
}

template <typename T>
static T ReadValue(TStream& stream)
{
    T value;
    stream.ReadBuffer(&value, sizeof value);
    return value;
}

uint8_t ReadByte(TStream& stream) { return ReadValue<uint8_t>(stream); }
uint16_t ReadWord(TStream& stream) { return ReadValue<uint16_t>(stream); }
int32_t ReadInt32(TStream& stream) { return ReadValue<int32_t>(stream); }
uint32_t ReadUInt32(TStream& stream) { return ReadValue<uint32_t>(stream); }
float ReadSingle(TStream& stream) { return ReadValue<float>(stream); }
double ReadDouble(TStream& stream) { return ReadValue<double>(stream); }
