#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A FIFO, a device or a socket: the system opens it, but it is no file to read content from.
constexpr int NotRegularFile = -1;

}  // namespace

TPathKind PathKind(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return TPathKind::Missing;
    return S_ISREG(st.st_mode) ? TPathKind::File : S_ISDIR(st.st_mode) ? TPathKind::Folder : TPathKind::Other;
}

TFile::~TFile() { Close(); }

bool TFile::OpenToRead(const std::string& path)
{
    Close();
    // Without O_NONBLOCK a FIFO would wait here for a writer; it is refused below with
    // everything else that is not a regular file (for which the flag changes nothing).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Error = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        Error = errno;
    else if (!S_ISREG(st.st_mode))
        Error = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
    else if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        Error = errno;
    else {
        Handle = fd;
        FileSize = st.st_size;
        return true;
    }
    ::close(fd);
    return false;
}

bool TFile::Replace(const std::string& path)
{
    Close();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        Error = errno;
        return false;
    }
    // Truncate only under the exclusive lock, so a reader in the middle of a read is not
    // pulled out from under.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        Error = errno;
        ::close(fd);
        return false;
    }
    Handle = fd;
    FileSize = 0;
    return true;
}

void TFile::Close()
{
    if (Handle != -1)
        ::close(static_cast<int>(Handle));
    Handle = -1;
    FileSize = 0;
}

bool TFile::Finish()
{
    if (Handle == -1)
        return false;
    const bool closed = ::close(static_cast<int>(Handle)) == 0;
    if (!closed)
        Error = errno;
    Handle = -1;
    FileSize = 0;
    return closed;
}

int64_t TFile::ReadAt(int64_t offset, void* out, int64_t count) const
{
    auto* bytes = static_cast<uint8_t*>(out);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(static_cast<int>(Handle), bytes + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // an I/O error or a file cut short under us: the caller sees a short read
        done += n;
    }
    return done;
}

bool TFile::Write(const void* data, int64_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        const ssize_t n = ::write(static_cast<int>(Handle), bytes, static_cast<size_t>(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Error = n < 0 ? errno : EIO;
            return false;
        }
        bytes += n;
        count -= n;
        FileSize += n;
    }
    return true;
}

std::string TFile::ErrorText() const
{
    if (Error == NotRegularFile)
        return "Not a regular file";
    return Error == 0 ? std::string() : std::strerror(Error);
}

bool ReplaceFileWhole(const std::string& path, const void* data, int64_t size, std::string& reason)
{
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool ok = true;
    while (size > 0 && ok) {
        const ssize_t n = ::write(fd, bytes, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            bytes += n;
            size -= n;
        }
    }
    ok = ::fchmod(fd, 0644) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        reason = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
