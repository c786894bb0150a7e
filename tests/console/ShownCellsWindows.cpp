/*
 * Takes the whole of the active screen buffer in one call, builds the text in memory, and only
 * then opens the output file, so a console that cannot be read leaves the file untouched. Each
 * failure prints one message and returns false.
 */
#include "ShownCells.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void AppendUtf8(std::string& text, wchar_t c)
{
    // One UTF-16 unit takes at most three bytes in UTF-8. A failed conversion returns 0 and adds
    // nothing.
    char bytes[4];
    const int size = WideCharToMultiByte(CP_UTF8, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
    text.append(bytes, static_cast<size_t>(size > 0 ? size : 0));
}

}  // namespace

bool WriteShownCells(const char* path)
{
    const HANDLE shown = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (shown == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(shown, &info)) {
        std::fputs("held-frame: the console cannot be read\n", stderr);
        return false;
    }
    const SHORT columns = info.dwSize.X;
    const SHORT rows = info.dwSize.Y;
    std::vector<CHAR_INFO> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    // The region's corners are inclusive, hence the - 1.
    SMALL_RECT region{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    const bool read = ReadConsoleOutputW(shown, cells.data(), {columns, rows}, {0, 0}, &region);
    CloseHandle(shown);
    if (!read) {
        std::fputs("held-frame: the console cannot be read\n", stderr);
        return false;
    }
    std::string text;
    for (SHORT y = 0; y < rows; ++y) {
        for (SHORT x = 0; x < columns; ++x) {
            const CHAR_INFO& cell =
                cells[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)];
            if (x > 0)
                text += ' ';
            AppendUtf8(text, cell.Char.UnicodeChar);
            // Foreground is the low four bits, background the next four: 0x1E gives ":14:1".
            text += ':' + std::to_string(cell.Attributes & 0xF) + ':' +
                    std::to_string(cell.Attributes >> 4 & 0xF);
        }
        text += '\n';
    }
    // Binary mode keeps each line end a single byte.
    FILE* file = std::fopen(path, "wb");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose writes out what is still buffered, so a full disk may show only here.
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    if (!written) {
        std::fprintf(stderr, "held-frame: %s cannot be written\n", path);
        return false;
    }
    return true;
}
