// The console's designed way: the cells TConsole is given reach the console's screen buffer
// through WriteConsoleOutputW as they are: every code page 437 character as Windows' own code
// page 437 reads it (with the console's glyphs for the control codes), every attribute as it is.
// The buffer is read back with ReadConsoleOutputW.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/Consoles.h"

namespace {

// Windows' own reading of a code page 437 byte as the console shows it; 0 shows as a blank.
wchar_t WindowsGlyph(uint8_t c)
{
    if (c == 0)
        return L' ';
    const char byte = static_cast<char>(c);
    wchar_t wide = 0;
    MultiByteToWideChar(437, MB_USEGLYPHCHARS, &byte, 1, &wide, 1);
    return wide;
}

// A console for the test: the process's own, or a new one when it has none.
bool HaveConsole()
{
    if (GetConsoleWindow() != nullptr || AllocConsole())
        return true;
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// The console's screen buffer on show, opened as any program would open it.
HANDLE ShownBuffer()
{
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

TEST(ConsoleCells, DesignedWayShowsEveryCharacterAndAttributeAsGivenAndGivesTheTitleBack)
{
    if (!HaveConsole())
        GTEST_SKIP() << "no console";
    ASSERT_TRUE(SetConsoleTitleW(L"the user's title"));
    TShowOptions options;
    options.Classic = true;
    TConsole console;
    console.Configure(options);
    ASSERT_TRUE(console.Acquire());
    ASSERT_TRUE(console.OutputHandle->ShowsCells());
    ASSERT_EQ(console.Cells.size(), size_t{ConsoleCellCount});
    console.SetTitle("Tarvo! \u00D7");
    // Every character once with a changing attribute, in the first rows the console keeps
    // even where it refuses the designed size.
    for (size_t i = 0; i < console.Cells.size(); ++i)
        console.Cells[i] =
            TCharCell{static_cast<uint8_t>(i), 0, static_cast<uint16_t>((i * 7 + i / 256) & 0xFF)};
    console.Flush();

    const HANDLE shown = ShownBuffer();
    ASSERT_NE(shown, INVALID_HANDLE_VALUE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(shown, &info));
    const int columns = std::min<int>(info.dwSize.X, ConsoleWidth);
    const int rows = std::min<int>(info.dwSize.Y, ConsoleHeight);
    ASSERT_GE(columns * rows, 256) << "a console too small to show every character";
    std::vector<CHAR_INFO> read(static_cast<size_t>(columns * rows));
    SMALL_RECT region{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    ASSERT_TRUE(ReadConsoleOutputW(shown, read.data(),
                                   COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                                   &region));
    CloseHandle(shown);
    int wrong = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const TCharCell& given = console.Cells[static_cast<size_t>(y * ConsoleWidth + x)];
            const CHAR_INFO& got = read[static_cast<size_t>(y * columns + x)];
            if (got.Char.UnicodeChar == WindowsGlyph(given.Char) && got.Attributes == given.Attr)
                continue;
            EXPECT_LT(++wrong, 8) << "cell " << x << "," << y << ": code " << int{given.Char} << " shows U+"
                                  << std::hex << int{got.Char.UnicodeChar} << " attribute " << got.Attributes
                                  << ", wanted U+" << int{WindowsGlyph(given.Char)} << " " << given.Attr;
        }
    }
    EXPECT_EQ(wrong, 0);

    wchar_t title[64] = {};
    GetConsoleTitleW(title, 64);
    EXPECT_STREQ(title, L"Tarvo! \u00D7");

    // Given back, the user's title is the console's again. (The user's buffer on show again
    // is seen on the terminal by the show's own test: Wine's CONOUT$ opened afterwards still
    // reads the show's buffer.)
    console.Release();
    GetConsoleTitleW(title, 64);
    EXPECT_STREQ(title, L"the user's title");
}

}  // namespace
