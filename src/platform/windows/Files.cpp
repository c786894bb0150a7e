#include "platform/Files.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <atomic>

// The locks of the POSIX side are share modes here: a reader lets other readers in and keeps
// writers out, a writer shares with no one, and a refused open fails at once with a sharing
// violation instead of waiting.

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
intptr_t AsValue(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

std::string SystemText(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = length == 0 ? "Error " + std::to_string(error) : Utf8FromWide(text, length);
    LocalFree(text);
    // The system's sentences end in a full stop and a line break; the caller adds its own.
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.'))
        words.pop_back();
    return words;
}

// Reads and writes go in pieces a DWORD can count.
DWORD Piece(int64_t count)
{
    return static_cast<DWORD>(count < (int64_t{1} << 30) ? count : int64_t{1} << 30);
}

}  // namespace

TPathKind PathKind(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return TPathKind::Missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return TPathKind::Folder;
    return attributes & FILE_ATTRIBUTE_DEVICE ? TPathKind::Other : TPathKind::File;
}

TFile::~TFile() { Close(); }

bool TFile::OpenToRead(const std::string& path)
{
    Close();
    // Without the backup flag a folder cannot be opened at all; with it, it opens and is
    // refused below like every other thing that is not a file on a disk.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Error = static_cast<int>(GetLastError());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK)
        Error = ERROR_BAD_FILE_TYPE;
    else if (!GetFileInformationByHandle(file, &info))
        Error = static_cast<int>(GetLastError());
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        Error = ERROR_DIRECTORY;
    else {
        Handle = AsValue(file);
        FileSize =
            static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        return true;
    }
    CloseHandle(file);
    return false;
}

bool TFile::Replace(const std::string& path)
{
    Close();
    // OPEN_ALWAYS leaves an existing file whole until the open has succeeded, which it does
    // only when no one else holds the file; only then is it emptied.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Error = static_cast<int>(GetLastError());
        return false;
    }
    if (GetFileType(file) != FILE_TYPE_DISK || !SetEndOfFile(file)) {
        Error = GetFileType(file) != FILE_TYPE_DISK ? ERROR_BAD_FILE_TYPE : static_cast<int>(GetLastError());
        CloseHandle(file);
        return false;
    }
    Handle = AsValue(file);
    FileSize = 0;
    return true;
}

void TFile::Close()
{
    if (Handle != -1)
        CloseHandle(AsHandle(Handle));
    Handle = -1;
    FileSize = 0;
}

bool TFile::Finish()
{
    if (Handle == -1)
        return false;
    const bool closed = CloseHandle(AsHandle(Handle)) != 0;
    if (!closed)
        Error = static_cast<int>(GetLastError());
    Handle = -1;
    FileSize = 0;
    return closed;
}

int64_t TFile::ReadAt(int64_t offset, void* out, int64_t count) const
{
    auto* bytes = static_cast<uint8_t*>(out);
    int64_t done = 0;
    while (done < count) {
        // On a handle opened for plain reads, the offset in the OVERLAPPED is where this read
        // starts, and the call still waits for its bytes.
        OVERLAPPED at{};
        const auto position = static_cast<uint64_t>(offset + done);
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD n = 0;
        if (!ReadFile(AsHandle(Handle), bytes + done, Piece(count - done), &n, &at) || n == 0)
            break;  // an I/O error or the end of a file cut short under us: a short read
        done += n;
    }
    return done;
}

bool TFile::Write(const void* data, int64_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        DWORD n = 0;
        if (!WriteFile(AsHandle(Handle), bytes, Piece(count), &n, nullptr) || n == 0) {
            Error = n == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_WRITE_FAULT
                                                              : static_cast<int>(GetLastError());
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
    return Error == 0 ? std::string() : SystemText(static_cast<DWORD>(Error));
}

bool ReplaceFileWhole(const std::string& path, const void* data, int64_t size, std::string& reason)
{
    // A name of this process's own beside the file: the process id and a count keep two
    // writers, in this process or another, apart.
    static std::atomic<unsigned> count{0};
    const std::wstring target = WideFromUtf8(path);
    const std::wstring temp =
        target + L"." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++count);
    const HANDLE file =
        CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = SystemText(GetLastError());
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    DWORD error = ERROR_SUCCESS;
    while (size > 0 && error == ERROR_SUCCESS) {
        DWORD n = 0;
        if (!WriteFile(file, bytes, Piece(size), &n, nullptr) || n == 0)
            error = GetLastError() == ERROR_SUCCESS ? ERROR_WRITE_FAULT : GetLastError();
        bytes += n;
        size -= n;
    }
    if (!CloseHandle(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    if (error == ERROR_SUCCESS && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        error = GetLastError();
    if (error != ERROR_SUCCESS) {
        reason = SystemText(error);
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}
