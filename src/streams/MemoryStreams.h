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

// TStream: what the archive reader and the little-endian readers need of a stream, so that
// the same code reads a record table from a file or from memory.
class TStream {
public:
    virtual ~TStream() = default;

    virtual int64_t Size() const = 0;
    virtual int64_t Position() const = 0;
    int64_t Remaining() const { return Size() - Position(); }

    // Moves to an absolute position; false (position unchanged) outside 0 … Size.
    virtual bool Seek(int64_t position) = 0;

    // Writes at the position; returns the bytes written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;

    // Copies up to count bytes from the position; returns how many were copied.
    virtual int64_t Read(void* buffer, int64_t count) = 0;

    // Reads exactly count bytes or raises EReadError (position unchanged on failure).
    void ReadBuffer(void* buffer, int64_t count);
};

class TMemoryStream final : public TStream {
public:
    int64_t Size() const override { return static_cast<int64_t>(Data.size()); }
    int64_t Position() const override { return Pos; }
    const uint8_t* Memory() const { return Data.data(); }

    bool Seek(int64_t position) override;

    // Writes at the position, growing the stream as needed; returns the bytes written.
    int64_t Write(const void* buffer, int64_t count) override;

    int64_t Read(void* buffer, int64_t count) override;

    // Write for a block the caller gives away: an empty stream takes it over without a copy
    // (the 10 MiB colour table is not copied twice at start-up).
    int64_t WriteBlock(std::vector<uint8_t>&& block);

    void Clear();

private:
    std::vector<uint8_t> Data;
    int64_t Pos = 0;
};

// Little-endian readers; each is a plain read of its width that raises EReadError when short.
uint8_t ReadByte(TStream& stream);
uint16_t ReadWord(TStream& stream);
int32_t ReadInt32(TStream& stream);
uint32_t ReadUInt32(TStream& stream);
float ReadSingle(TStream& stream);
double ReadDouble(TStream& stream);
