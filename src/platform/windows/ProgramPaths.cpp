#include "platform/ProgramPaths.h"

#include "platform/windows/WideText.h"

#include <windows.h>

std::string ProgramPath()
{
    // The path may be longer than MAX_PATH; the call says so by filling the buffer to the brim.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        if (n < path.size())
            return Utf8FromWide(path.data(), n);
        if (path.size() >= 32768)  // the longest path Windows has
            return {};
        path.resize(path.size() * 2);
    }
}

std::string ProgramFolder()
{
    const std::string path = ProgramPath();
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string ProgramName()
{
    const std::string path = ProgramPath();
    return path.substr(path.find_last_of("\\/") + 1);
}
