// The console as the show's picture device, driven the way a terminal is: the console takes the
// same VT sequences (ENABLE_VIRTUAL_TERMINAL_PROCESSING, Windows 10 1809 and later, Windows
// Terminal) in UTF-8, and key presses come as console input events, turned here into the bytes
// a terminal would send. The picture goes to standard output when that is the console, else to
// CONOUT$ (the counterpart of /dev/tty); keys are read likewise from standard input or CONIN$.
#include "platform/Terminals.h"

#include <windows.h>

#include <io.h>

#include <cstring>
#include <string>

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

private:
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
};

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
    // A console that refuses VT sequences cannot show this picture.
    if (!SetConsoleMode(Output, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        Close();
        return false;
    }
    SetConsoleOutputCP(CP_UTF8);
    Lost = false;
    SeenColumns = SeenRows = -1;
    return true;
}

void TConsoleTerminal::Close()
{
    GiveBack();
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
    if (Output == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(Output, &info))
        return false;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return columns > 0 && rows > 0;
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
    bool reached = true;
    if (!Restore.empty()) {
        reached = Write(Restore.data(), Restore.size());
        Restore.clear();
    }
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

std::unique_ptr<TTerminalDevice> MakeSystemTerminal() { return std::make_unique<TConsoleTerminal>(); }

bool IsTerminal(std::FILE* file)
{
    const intptr_t handle = _get_osfhandle(_fileno(file));
    return handle != -1 && IsConsole(reinterpret_cast<HANDLE>(handle));
}
