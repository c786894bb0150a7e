/*
 * Writes float samples as a 16-bit WAV file whose length is not known beforehand. Open puts down a
 * header with zero sizes to hold its place, Write appends samples and counts their bytes in
 * DataBytes, and Close goes back to write the header again with that count. Fail records an error
 * that makes later writes return false at once.
 */
#include "common/WavFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace {

constexpr uint32_t HeaderBytes = 44;

// Low byte first, as RIFF wants, moving the caller's pointer on: 44100 (0xAC44) becomes 44 AC.
void PutU16(uint8_t*& out, uint32_t v)
{
    *out++ = static_cast<uint8_t>(v);
    *out++ = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t*& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutTag(uint8_t*& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        *out++ = static_cast<uint8_t>(tag[i]);
}

// The canonical 44-byte header of 16-bit stereo PCM at 44100 Hz.
void PutHeader(uint8_t* out, uint32_t dataBytes)
{
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, the first 8 bytes: 36 plus the data.
    PutU32(out, HeaderBytes - 8 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 2);
    PutU32(out, 44100);
    PutU32(out, 44100 * 4);
    PutU16(out, 4);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
}

}  // namespace

TWavWriter::~TWavWriter()
{
    if (File != nullptr)
        std::fclose(File);
}

bool TWavWriter::Open(const std::string& path)
{
    File = std::fopen(path.c_str(), "wb");
    uint8_t header[HeaderBytes];
    PutHeader(header, 0);
    return (File != nullptr && std::fwrite(header, 1, sizeof header, File) == sizeof header) || Fail(errno);
}

bool TWavWriter::Write(std::span<const float> samples)
{
    // A RIFF file counts its bytes in 32 bits.
    if (Failed)
        return false;
    // DataBytes never passes the limit less the header, so the subtraction cannot wrap.
    if (samples.size() * 2 > std::numeric_limits<uint32_t>::max() - HeaderBytes - DataBytes)
        return Fail(EFBIG);
    Buffer.resize(samples.size() * 2);
    uint8_t* out = Buffer.data();
    // Clamping keeps the value within int16_t; 0.5 gives 16383.5, rounded to 16384, and -1 gives
    // -32767.
    for (const float s : samples)
        PutU16(out, static_cast<uint16_t>(
                        static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    if (std::fwrite(Buffer.data(), 1, Buffer.size(), File) != Buffer.size())
        return Fail(errno);
    DataBytes += static_cast<uint32_t>(Buffer.size());
    return true;
}

bool TWavWriter::Close()
{
    if (File == nullptr)
        return false;
    uint8_t header[HeaderBytes];
    PutHeader(header, DataBytes);
    if (!Failed &&
        (std::fseek(File, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, File) != sizeof header))
        Fail(errno);
    // fclose flushes what is still buffered, so its failure counts as a failed write.
    const bool closed = std::fclose(File) == 0;
    File = nullptr;
    return (closed || Fail(errno)) && !Failed;
}

// Keeps the first error only, and returns false so that callers can return its result directly.
bool TWavWriter::Fail(int error)
{
    if (!Failed)
        ErrorNumber = error;
    Failed = true;
    return false;
}
