// The console as the show's picture device, two ways. The fitted way drives it as a terminal:
// the console takes the same VT sequences (ENABLE_VIRTUAL_TERMINAL_PROCESSING, Windows 10 1809
// and later, Windows Terminal) in UTF-8. The designed way writes the cells with
// WriteConsoleOutputW into a screen buffer of the show's own, which keeps the user's screen,
// cursor and buffer size untouched beneath it; it is taken where asked for, where the console
// refuses VT mode, and under Wine, whose console accepts VT mode but parses only part of the
// sequences and shows the rest as text. Either way the picture goes to standard output when
// that is the console, else to CONOUT$; key presses come as console input events from standard
// input or CONIN$, turned here into the bytes a terminal would send.
#include "platform/Terminals.h"

#include <windows.h>

#include <io.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/windows/ConsoleCharInfo.h"
#include "platform/windows/ConsoleGiveBack.h"
#include "platform/windows/WideText.h"

namespace {

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// The standard handle when it is the console, else the console's own device; owned says
// whether the handle is ours to close.
HANDLE ConsoleHandle(DWORD standard, const wchar_t* device, bool& owned)
{
    owned = false;
    const HANDLE handle = GetStdHandle(standard);
    if (IsConsole(handle))
        return handle;
    const HANDLE opened = CreateFileW(device, GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (!IsConsole(opened)) {
        if (opened != INVALID_HANDLE_VALUE)
            CloseHandle(opened);
        return INVALID_HANDLE_VALUE;
    }
    owned = true;
    return opened;
}

// The bytes of one key press as a terminal sends them; Escape as the lone ESC byte even where
// the event carries no character for it (Wine sends none).
size_t KeyBytes(const KEY_EVENT_RECORD& key, uint8_t* out)
{
    if (key.wVirtualKeyCode == VK_ESCAPE) {
        out[0] = 0x1B;
        return 1;
    }
    // The keys that carry no character, as a terminal sends them.
    const char* const named = key.wVirtualKeyCode == VK_LEFT    ? "\x1b[D"
                              : key.wVirtualKeyCode == VK_RIGHT ? "\x1b[C"
                              : key.wVirtualKeyCode == VK_UP    ? "\x1b[A"
                              : key.wVirtualKeyCode == VK_DOWN  ? "\x1b[B"
                              : key.wVirtualKeyCode == VK_HOME  ? "\x1b[H"
                              : key.wVirtualKeyCode == VK_END   ? "\x1b[F"
                                                                : nullptr;
    if (named != nullptr) {
        std::memcpy(out, named, 3);
        return 3;
    }
    const wchar_t c = key.uChar.UnicodeChar;
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF))  // no character, or half of one
        return 0;
    char bytes[4];
    const int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(bytes[i]);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// Wine's ntdll has an export of its own; Windows' has none.
bool UnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class TConsoleTerminal final : public TTerminalDevice {
public:
    TConsoleTerminal() = default;
    ~TConsoleTerminal() override { Close(); }
    TConsoleTerminal(const TConsoleTerminal&) = delete;
    TConsoleTerminal& operator=(const TConsoleTerminal&) = delete;

    bool Open() override;
    void Close() override;
    bool Write(const char* data, size_t size) override;
    bool GetSize(int32_t& columns, int32_t& rows) override;
    bool TakeResize() override;
    void SetRawInput(bool raw) override;
    size_t ReadInput(uint8_t* buffer, size_t capacity) override;
    bool Gone() const override { return Lost; }
    void SetRestoreSequence(std::string_view bytes) override { Restore.assign(bytes); }
    bool GiveBack() override;
    void PreferCells(bool preferred) override { CellsPreferred = preferred; }
    bool ShowsCells() const override { return Screen != INVALID_HANDLE_VALUE; }
    bool WriteCells(const TCharCell* cells, int32_t columns, int32_t rows) override;
    void ShowTitle(std::string_view text) override;

private:
    bool OpenScreen();
    HANDLE Output = INVALID_HANDLE_VALUE;
    HANDLE Input = INVALID_HANDLE_VALUE;
    bool OwnOutput = false;
    bool OwnInput = false;
    bool Lost = false;
    bool ModesSaved = false;
    DWORD SavedOutputMode = 0;
    DWORD SavedInputMode = 0;
    UINT SavedCodePage = 0;
    int32_t SeenColumns = -1;  // the size TakeResize last reported; -1 paints the first frame whole
    int32_t SeenRows = -1;
    std::string Restore;
    bool CellsPreferred = false;
    HANDLE Screen = INVALID_HANDLE_VALUE;  // the designed way's own screen buffer, while shown
    std::wstring SavedTitle;
    CONSOLE_CURSOR_INFO SavedCursor{};
    std::vector<CHAR_INFO> CharInfo;
    std::mutex GivingBack;  // the control handler's thread may give the console back too
};

// The console the show holds, for the control handler to give back when the process is ended
// before the show can do it.
std::atomic<TConsoleTerminal*> Held{nullptr};

bool TConsoleTerminal::Open()
{
    Close();
    Output = ConsoleHandle(STD_OUTPUT_HANDLE, L"CONOUT$", OwnOutput);
    Input = ConsoleHandle(STD_INPUT_HANDLE, L"CONIN$", OwnInput);
    if (Output == INVALID_HANDLE_VALUE) {
        Close();
        return false;
    }
    GetConsoleMode(Output, &SavedOutputMode);
    if (Input != INVALID_HANDLE_VALUE)
        GetConsoleMode(Input, &SavedInputMode);
    SavedCodePage = GetConsoleOutputCP();
    ModesSaved = true;
    Lost = false;
    SeenColumns = SeenRows = -1;
    const bool cells = CellsPreferred || UnderWine() ||
                       !SetConsoleMode(Output, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    if (cells) {
        SetConsoleMode(Output, SavedOutputMode);
        if (!OpenScreen()) {
            Close();
            return false;
        }
    } else {
        SetConsoleOutputCP(CP_UTF8);
    }
    Held.store(this);
    return true;
}

// The screen buffer of the designed size where the console takes it; where it refuses (Wine's
// console on a terminal does), the buffer keeps the size the console gave it and the picture is
// cut at its edges.
bool TConsoleTerminal::OpenScreen()
{
    Screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (Screen == INVALID_HANDLE_VALUE || Screen == nullptr) {
        Screen = INVALID_HANDLE_VALUE;
        return false;
    }
    // The window cannot be larger than the buffer: it shrinks first, then the buffer is set.
    const SMALL_RECT corner{0, 0, 0, 0};
    SetConsoleWindowInfo(Screen, TRUE, &corner);
    SetConsoleScreenBufferSize(Screen, COORD{ConsoleWidth, ConsoleHeight});
    const SMALL_RECT window{0, 0, ConsoleWidth - 1, ConsoleHeight - 1};
    SetConsoleWindowInfo(Screen, TRUE, &window);
    if (!GetConsoleCursorInfo(Output, &SavedCursor))
        SavedCursor = CONSOLE_CURSOR_INFO{25, TRUE};
    const CONSOLE_CURSOR_INFO hidden{1, FALSE};
    SetConsoleCursorInfo(Screen, &hidden);
    SavedTitle.assign(1024, L'\0');
    SavedTitle.resize(GetConsoleTitleW(SavedTitle.data(), static_cast<DWORD>(SavedTitle.size())));
    CharInfo.resize(ConsoleCellCount);
    if (!SetConsoleActiveScreenBuffer(Screen)) {
        CloseHandle(Screen);
        Screen = INVALID_HANDLE_VALUE;
        return false;
    }
    return true;
}

void TConsoleTerminal::Close()
{
    GiveBack();
    TConsoleTerminal* self = this;
    Held.compare_exchange_strong(self, nullptr);
    if (OwnOutput)
        CloseHandle(Output);
    if (OwnInput)
        CloseHandle(Input);
    Output = Input = INVALID_HANDLE_VALUE;
    OwnOutput = OwnInput = false;
}

bool TConsoleTerminal::Write(const char* data, size_t size)
{
    if (Lost || Output == INVALID_HANDLE_VALUE)
        return false;
    while (size > 0) {
        const DWORD piece = size < (DWORD{1} << 30) ? static_cast<DWORD>(size) : DWORD{1} << 30;
        DWORD written = 0;
        if (!WriteFile(Output, data, piece, &written, nullptr) || written == 0) {
            Lost = true;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool TConsoleTerminal::GetSize(int32_t& columns, int32_t& rows)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE shown = ShowsCells() ? Screen : Output;
    if (shown == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(shown, &info))
        return false;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return columns > 0 && rows > 0;
}

bool TConsoleTerminal::WriteCells(const TCharCell* cells, int32_t columns, int32_t rows)
{
    if (Lost || !ShowsCells())
        return false;
    const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    if (CharInfo.size() < count)
        CharInfo.resize(count);
    ToCharInfo(cells, count, CharInfo.data());
    SMALL_RECT region{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    if (!WriteConsoleOutputW(Screen, CharInfo.data(),
                             COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                             &region)) {
        Lost = true;
        return false;
    }
    return true;
}

void TConsoleTerminal::ShowTitle(std::string_view text)
{
    SetConsoleTitleW(WideFromUtf8(std::string(text)).c_str());
}

// The window's size is compared rather than the size events read, so that input stays whole
// for ReadInput; a size event also changes the window, so nothing is missed.
bool TConsoleTerminal::TakeResize()
{
    int32_t columns = 0;
    int32_t rows = 0;
    if (!GetSize(columns, rows) || (columns == SeenColumns && rows == SeenRows))
        return false;
    SeenColumns = columns;
    SeenRows = rows;
    return true;
}

void TConsoleTerminal::SetRawInput(bool raw)
{
    if (Input == INVALID_HANDLE_VALUE)
        return;
    // Processed input keeps Ctrl-C going to the control handler, as a terminal's signal does.
    SetConsoleMode(Input, raw ? ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT : SavedInputMode);
}

size_t TConsoleTerminal::ReadInput(uint8_t* buffer, size_t capacity)
{
    size_t done = 0;
    // A wait that does not wait, not GetNumberOfConsoleInputEvents: Wine's console on a
    // terminal reads the terminal's keys only for a wait or a read, and counts none before.
    while (Input != INVALID_HANDLE_VALUE && capacity - done >= 4 &&
           WaitForSingleObject(Input, 0) == WAIT_OBJECT_0) {
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!ReadConsoleInputW(Input, &record, 1, &read) || read == 0)
            break;
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
            continue;
        // A held key's repeats come in one event; as many of them as fit are kept.
        for (WORD i = 0; i < record.Event.KeyEvent.wRepeatCount && capacity - done >= 4; ++i)
            done += KeyBytes(record.Event.KeyEvent, buffer + done);
    }
    return done;
}

bool TConsoleTerminal::GiveBack()
{
    const std::lock_guard lock(GivingBack);
    bool reached = true;
    if (ShowsCells()) {
        // The user's own buffer comes back as it was: its text, its cursor, its size.
        SetConsoleActiveScreenBuffer(Output);
        // Said again: Wine's console on a terminal leaves the show's hidden cursor shown.
        const CONSOLE_CURSOR_INFO hidden{1, FALSE};
        SetConsoleCursorInfo(Output, &hidden);
        SetConsoleCursorInfo(Output, &SavedCursor);
        CloseHandle(Screen);
        Screen = INVALID_HANDLE_VALUE;
        SetConsoleTitleW(SavedTitle.c_str());
    } else if (!Restore.empty()) {
        reached = Write(Restore.data(), Restore.size());
    }
    Restore.clear();
    if (ModesSaved) {
        SetConsoleMode(Output, SavedOutputMode);
        if (Input != INVALID_HANDLE_VALUE)
            SetConsoleMode(Input, SavedInputMode);
        SetConsoleOutputCP(SavedCodePage);
        ModesSaved = false;
    }
    return reached;
}

}  // namespace

void GiveBackConsoleNow()
{
    if (TConsoleTerminal* console = Held.load())
        console->GiveBack();
}

std::unique_ptr<TTerminalDevice> MakeSystemTerminal() { return std::make_unique<TConsoleTerminal>(); }

const char NoTerminalMessage[] =
    "no console to draw on (standard output is not a console and CONOUT$ cannot be opened)";

bool IsTerminal(std::FILE* file)
{
    const intptr_t handle = _get_osfhandle(_fileno(file));
    return handle != -1 && IsConsole(reinterpret_cast<HANDLE>(handle));
}
