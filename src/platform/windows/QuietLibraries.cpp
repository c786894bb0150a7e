/*
 * Sends descriptor 2 to NUL while an object lives, then restores it from the saved duplicate.
 */
#include "platform/QuietLibraries.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

TQuietStandardError::TQuietStandardError()
{
    std::fflush(stderr);
    Saved = _dup(2);
    const int null = _open("NUL", _O_WRONLY);
    if (Saved >= 0 && null >= 0)
        _dup2(null, 2);
    if (null >= 0)
        _close(null);
}

TQuietStandardError::~TQuietStandardError()
{
    // Text still buffered goes to NUL; flushed after the restore, it would show.
    std::fflush(stderr);
    if (Saved >= 0) {
        _dup2(Saved, 2);
        _close(Saved);
    }
}

// Windows' sound back-ends print nothing of their own accord.
void QuietSoundLibraries() {}
