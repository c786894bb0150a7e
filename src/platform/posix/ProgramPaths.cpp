/*
 * Derives the program's path, folder and file name from the kernel's link to the running
 * executable; when that cannot be read, all three are empty.
 */
#include "platform/ProgramPaths.h"

#include <unistd.h>

std::string ProgramPath()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path without an error, so a full buffer counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= path.size())
        return {};
    path.resize(static_cast<size_t>(n));
    return path;
}

std::string ProgramFolder()
{
    const std::string path = ProgramPath();
    const size_t slash = path.rfind('/');
    // The slash is kept: "/opt/show/run" gives "/opt/show/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramName()
{
    const std::string path = ProgramPath();
    return path.substr(path.rfind('/') + 1);
}
