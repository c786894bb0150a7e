#include "platform/QuietLibraries.h"

#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

TQuietStandardError::TQuietStandardError()
{
    std::fflush(stderr);
    Saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (Saved >= 0 && null >= 0)
        dup2(null, STDERR_FILENO);
    if (null >= 0)
        close(null);
}

TQuietStandardError::~TQuietStandardError()
{
    std::fflush(stderr);
    if (Saved >= 0) {
        dup2(Saved, STDERR_FILENO);
        close(Saved);
    }
}

namespace {

extern "C" void SilentAlsaLog(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// ALSA reports through its error handler, which prints by default; SDL loads the same library,
// so the handler set here holds for it.
void QuietSoundLibraries()
{
    using THandler = void (*)(const char*, int, const char*, int, const char*, ...);
    static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return;
    if (auto set = reinterpret_cast<int (*)(THandler)>(dlsym(library, "snd_lib_error_set_handler")))
        set(&SilentAlsaLog);
}
