/*
 * Reads a file through a 4096-byte window, so that runs of small reads seldom need a file access.
 * Seek moves only Pos and leaves the window alone, so stepping back inside it stays cheap; Open
 * and Close empty it.
 */
#include "streams/FileStreams.h"

#include <algorithm>
#include <cstring>

TFileStream::~TFileStream() { Close(); }

bool TFileStream::Open(const std::string& path)
{
    Close();
    if (!File.OpenToRead(path))
        return false;
    FileSize = File.Size();
    return true;
}

void TFileStream::Close()
{
    File.Close();
    FileSize = 0;
    Pos = 0;
    BufferStart = 0;
    BufferLength = 0;
}

bool TFileStream::Seek(int64_t position)
{
    if (!File.IsOpen() || position < 0 || position > FileSize)
        return false;
    Pos = position;
    return true;
}

int64_t TFileStream::Write(const void*, int64_t) { return 0; }

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    if (!File.IsOpen())
        return 0;
    const int64_t wanted = std::clamp<int64_t>(count, 0, FileSize - Pos);
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done;
    if (wanted >= BufferSize) {
        done = File.ReadAt(Pos, out, wanted);
    } else {
        // After a 4-byte read at 100 in a long file the window covers 100 to 4195, so the next
        // read at 104 comes from memory.
        if (Pos < BufferStart || Pos + wanted > BufferStart + BufferLength) {
            BufferStart = Pos;
            BufferLength = File.ReadAt(Pos, Buffer, std::min(BufferSize, FileSize - Pos));
        }
        done = std::clamp<int64_t>(BufferStart + BufferLength - Pos, 0, wanted);
        std::memcpy(out, Buffer + (Pos - BufferStart), static_cast<size_t>(done));
    }
    Pos += done;
    return done;
}
