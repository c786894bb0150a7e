#include "streams/FileStreams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TFileStream::~TFileStream() { Close(); }

bool TFileStream::Open(const std::string& path)
{
    Close();
    // Without O_NONBLOCK a FIFO would wait here for a writer; it is refused below with
    // everything else that is not a regular file (for which the flag changes nothing).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    Handle = fd;
    FileSize = st.st_size;
    Pos = 0;
    BufferStart = 0;
    BufferLength = 0;
    return true;
}

void TFileStream::Close()
{
    if (Handle >= 0)
        ::close(Handle);  // releases the lock with it
    Handle = -1;
    FileSize = 0;
    Pos = 0;
    BufferStart = 0;
    BufferLength = 0;
}

bool TFileStream::Seek(int64_t position)
{
    if (Handle < 0 || position < 0 || position > FileSize)
        return false;
    Pos = position;
    return true;
}

int64_t TFileStream::Write(const void*, int64_t) { return 0; }

int64_t TFileStream::ReadAt(int64_t offset, uint8_t* out, int64_t count) const
{
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(Handle, out + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // an I/O error or a file cut short under us: the caller sees a short read
        done += n;
    }
    return done;
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    if (Handle < 0)
        return 0;
    const int64_t wanted = std::clamp<int64_t>(count, 0, FileSize - Pos);
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done;
    if (wanted >= BufferSize) {
        done = ReadAt(Pos, out, wanted);
    } else {
        if (Pos < BufferStart || Pos + wanted > BufferStart + BufferLength) {
            BufferStart = Pos;
            BufferLength = ReadAt(Pos, Buffer, std::min(BufferSize, FileSize - Pos));
        }
        done = std::clamp<int64_t>(BufferStart + BufferLength - Pos, 0, wanted);
        std::memcpy(out, Buffer + (Pos - BufferStart), static_cast<size_t>(done));
    }
    Pos += done;
    return done;
}
