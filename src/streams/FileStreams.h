// TFileStream: a read-only view of a file through the TStream interface. While it is open
// it holds a shared lock on the file, so other readers may come in but a writer that takes
// the exclusive lock (creating an empty archive does) is kept out and the file is not
// truncated under a read.
#pragma once

#include "platform/Files.h"
#include "streams/MemoryStreams.h"

#include <string>

class TFileStream final : public TStream {
public:
    TFileStream() = default;
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Opens path for reading; false when it does not exist, is no regular file, cannot be
    // read or is locked by a writer.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return File.IsOpen(); }
    // Why Open failed, as the system words it.
    std::string ErrorText() const { return File.ErrorText(); }

    int64_t Size() const override { return FileSize; }
    int64_t Position() const override { return Pos; }
    bool Seek(int64_t position) override;
    // The stream is read-only: writing takes nothing.
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;

private:
    TFile File;
    int64_t FileSize = 0;
    int64_t Pos = 0;
    // Read-ahead for the many small reads of a record table (a key length, a key, an offset,
    // for every entry, on every record read).
    static constexpr int64_t BufferSize = 4096;
    uint8_t Buffer[BufferSize];
    int64_t BufferStart = 0;
    int64_t BufferLength = 0;
};
