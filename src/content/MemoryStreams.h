// TMemoryStream: a growable block of bytes with a position, the vehicle every record
// travels in from the archive to its loader. Reads past the end raise EReadError; the
// loaders catch it and turn it into their failure result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class EReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TMemoryStream {
public:
    int64_t Size() const { return static_cast<int64_t>(Data.size()); }
    int64_t Position() const { return Pos; }
    int64_t Remaining() const { return Size() - Pos; }
    const uint8_t* Memory() const { return Data.data(); }

    // Moves to an absolute position; false (position unchanged) outside 0 … Size.
    bool Seek(int64_t position);

    // Writes at the position, growing the stream as needed; returns the bytes written.
    int64_t Write(const void* buffer, int64_t count);

    // Copies up to count bytes from the position; returns how many were copied.
    int64_t Read(void* buffer, int64_t count);

    // Reads exactly count bytes or raises EReadError (position unchanged on failure).
    void ReadBuffer(void* buffer, int64_t count);

    void Clear();

private:
    std::vector<uint8_t> Data;
    int64_t Pos = 0;
};

// Little-endian readers; each is a plain read of its width that raises EReadError when short.
uint8_t ReadByte(TMemoryStream& stream);
uint16_t ReadWord(TMemoryStream& stream);
int32_t ReadInt32(TMemoryStream& stream);
uint32_t ReadUInt32(TMemoryStream& stream);
float ReadSingle(TMemoryStream& stream);
double ReadDouble(TMemoryStream& stream);
