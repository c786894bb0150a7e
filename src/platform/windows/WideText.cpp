/*
 * Converts between UTF-8 and UTF-16 with two Windows calls each way, one to measure and one to
 * fill.
 */
#include "platform/windows/WideText.h"

#include <windows.h>

std::wstring WideFromUtf8(const std::string& text)
{
    // Windows treats a source length of zero as an error, so empty text returns early.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(const wchar_t* text, size_t length)
{
    if (length == 0)
        return {};
    const int size = static_cast<int>(length);
    // With an explicit length no terminator is needed or counted: one unit U+00E9 gives 2 bytes.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}
