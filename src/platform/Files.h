// TFile: a file of the file system, read under a shared lock or replaced under an exclusive
// one, so that a reader is never pulled out from under by a writer that empties the file.
//   OpenToRead   an existing regular file, its size taken at opening; other readers may come
//                in, a writer is kept out. Never waits: a FIFO or device is refused, not
//                waited on, and so is a file a writer holds.
//   Replace      creates the file or empties it, unless anyone holds it (then it is left as
//                it was); Write appends to it, Finish closes it and says whether all of it
//                is kept.
//   ReadAt       reads from any offset; fewer bytes than asked at the end or on an error.
// Every failed call keeps the system's reason: ErrorText words it as the system does
// ("Permission denied"), so that a caller can tell the user "path: reason".
#pragma once

#include <cstdint>
#include <string>

enum class TPathKind { Missing, File, Folder, Other };

// What is at path; Missing also when it cannot be looked at.
TPathKind PathKind(const std::string& path);

// Writes the bytes as the whole new content of path, readable by everyone: they go to a new file
// beside it first, which then takes path's place, so that a reader finds the old file or the
// new one, never a part. False, with the system's reason and path as it was, when that fails.
bool ReplaceFileWhole(const std::string& path, const void* data, int64_t size, std::string& reason);

class TFile {
public:
    TFile() = default;
    ~TFile();
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    bool OpenToRead(const std::string& path);
    bool Replace(const std::string& path);
    // Lets the file go, and its lock with it.
    void Close();
    // Closes; false when the system could not keep what was written.
    bool Finish();

    bool IsOpen() const { return Handle != -1; }
    int64_t Size() const { return FileSize; }
    int64_t ReadAt(int64_t offset, void* out, int64_t count) const;
    bool Write(const void* data, int64_t count);

    // Why the last failed call failed; empty when none has.
    std::string ErrorText() const;

private:
    // A POSIX descriptor or a Windows handle, both of which say -1 for none.
    intptr_t Handle = -1;
    int64_t FileSize = 0;
    int Error = 0;
};
