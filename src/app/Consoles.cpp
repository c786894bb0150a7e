#include "app/Consoles.h"

#include <climits>
#include <unistd.h>

#include "platform/Terminals.h"

namespace {

// The alternate screen keeps the user's screen (and cursor) while the show draws; the title is
// pushed onto the terminal's title stack.
constexpr char TakeScreenSequence[] = "\x1b[?1049h\x1b[22;2t";
// CAN and ST first end whatever sequence or title string a write cut short (a stop or a signal
// can come mid-frame); then the user's screen and cursor back, the terminal's own colours, the cursor shown; an
// empty title, then the saved one popped: a terminal without a title stack ignores the pop and
// is left with the empty title rather than the show's.
constexpr char GiveBackSequence[] = "\x18\x1b\\\x1b[?1049l\x1b[0m\x1b[?25h\x1b]2;\a\x1b[23;2t";

// The full path of the running program, as the console title shows it until the first frame.
std::string ExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace

TConsole::TConsole() : TConsole(std::make_unique<TTerminal>()) {}

TConsole::TConsole(std::unique_ptr<TTerminalDevice> device) : OutputHandle(std::move(device))
{
    FTitleSequence.reserve(256);
}

TConsole::~TConsole() { Release(); }

bool TConsole::AcquireHandles() { return OutputHandle->Open(); }

bool TConsole::Acquire()
{
    const bool ok = AcquireHandles();
    if (ok) {
        Acquired = true;
        TakeScreen();
        SetWindowSize();
        OutputHandle->SetRawInput(true);
        SetTitle(ExecutablePath());
        Flush();
    }
    return ok;
}

bool TConsole::Release()
{
    if (!Acquired)
        return true;
    Held = false;
    const bool restored = OutputHandle->GiveBack();
    OutputHandle->Close();
    Acquired = false;
    return restored;
}

void TConsole::Suspend()
{
    if (Held) {
        Held = false;
        OutputHandle->GiveBack();
    }
}

void TConsole::Resume()
{
    if (!Acquired)
        return;
    if (Held)
        HideCursor();
    else
        TakeScreen();
    OutputHandle->SetRawInput(true);
    TitleSent = false;
    SetTitle(Title);
    FEncoder.Invalidate();
    Flush();
}

// The way back is registered first: a signal between the two must still find it.
void TConsole::TakeScreen()
{
    OutputHandle->SetRestoreSequence(GiveBackSequence);
    Held = true;
    Send(TakeScreenSequence);
    HideCursor();
}

void TConsole::SetWindowSize()
{
    // xterm's window operation; a terminal that cannot resize ignores it and is clipped.
    Send("\x1b[8;50;80t");
}

void TConsole::HideCursor() { Send("\x1b[?25l"); }

void TConsole::SetTitle(const std::string& text)
{
    if (TitleSent && text == Title)
        return;
    Title = text;
    if (!Acquired)
        return;
    FTitleSequence.assign("\x1b]2;");
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        FTitleSequence.push_back(b < 0x20 || b == 0x7F ? '?' : c);
    }
    FTitleSequence.push_back('\a');
    Send(FTitleSequence);
    TitleSent = true;
}

void TConsole::Clear()
{
    for (TCharCell& cell : Cells) {
        cell.Char = BlankChar;
        cell.Attr = BlankAttr;
    }
}

void TConsole::Flush()
{
    if (!Acquired)
        return;
    if (OutputHandle->TakeResize()) {
        int32_t columns = ConsoleWidth;
        int32_t rows = ConsoleHeight;
        OutputHandle->GetSize(columns, rows);
        FEncoder.SetTerminalSize(columns, rows);
    }
    const std::string_view frame = FEncoder.Encode(Cells.data());
    if (!OutputHandle->Write(frame.data(), frame.size()))
        FEncoder.Invalidate();
}

bool TConsole::EscapePressed()
{
    if (!Acquired)
        return false;
    uint8_t bytes[64];
    bool any = false;
    for (;;) {
        const size_t n = OutputHandle->ReadInput(bytes, sizeof bytes);
        if (n == 0)
            break;
        any = true;
        FKeys.Feed(bytes, n);
    }
    // An ESC at the end of the last read is decided by the next call that finds nothing new.
    if (!any)
        FKeys.Idle();
    return FKeys.TakePressed();
}

void TConsole::Send(std::string_view bytes)
{
    if (Acquired)
        OutputHandle->Write(bytes.data(), bytes.size());
}
