#include "platform/posix/Terminals.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/Clocks.h"
#include "platform/Interrupts.h"
#include "platform/Signals.h"
#include "platform/posix/TerminalRestore.h"
#include "platform/posix/Writes.h"

namespace {

// A description of fd's terminal of the show's own, so that O_NONBLOCK reaches no one else;
// -1 when it cannot be had.
int ReopenWithoutBlocking(int fd, int access)
{
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return open(path.c_str(), access | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
}

// The terminal's size in cells and, where it tells, in pixels; false when it cannot be asked.
bool WindowSize(int fd, winsize& ws) { return fd >= 0 && ioctl(fd, TIOCGWINSZ, &ws) == 0; }

}  // namespace

std::unique_ptr<TTerminalDevice> MakeSystemTerminal() { return std::make_unique<TTerminal>(); }

const char NoTerminalMessage[] =
    "no terminal to draw on (standard output is not a terminal and /dev/tty cannot be opened)";

bool IsTerminal(std::FILE* file)
{
    const int fd = fileno(file);
    return fd >= 0 && isatty(fd) != 0;
}

TTerminal::~TTerminal() { Close(); }

bool TTerminal::Open()
{
    if (OutputFd >= 0)
        return true;
    const bool onStandardOutput = isatty(STDOUT_FILENO) != 0;
    if (onStandardOutput) {
        OutputFd = ReopenWithoutBlocking(STDOUT_FILENO, O_WRONLY);
        OwnOutput = OutputFd >= 0;
        if (!OwnOutput)
            OutputFd = STDOUT_FILENO;  // writes then block, and only a signal ends their wait
    } else {
        OutputFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (OutputFd < 0)
            return false;
        OwnOutput = true;
    }
    if (isatty(STDIN_FILENO)) {
        InputFd = STDIN_FILENO;
    } else if (!onStandardOutput) {
        InputFd = OutputFd;
    } else {
        InputFd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
        OwnInput = InputFd >= 0;
    }
    FirstResize = true;
    Lost = false;
    SetTerminalRestore(OutputFd, InputFd, nullptr);
    return true;
}

void TTerminal::Close()
{
    if (OutputFd < 0)
        return;
    GiveBack();
    ClearTerminalRestore();
    if (OwnInput)
        close(InputFd);
    if (OwnOutput)
        close(OutputFd);
    OutputFd = InputFd = -1;
    OwnOutput = OwnInput = false;
    ModesSaved = false;
}

bool TTerminal::Write(const char* data, size_t size)
{
    if (OutputFd < 0 || Lost)
        return false;
    const TWriteResult result = WriteAll(OutputFd, data, size);
    if (result == TWriteResult::Failed)
        Lost = true;
    return result == TWriteResult::Written;
}

void TTerminal::SetRestoreSequence(std::string_view bytes) { SetScreenRestore(bytes); }

bool TTerminal::GiveBack()
{
    bool written = true;
    if (OutputFd >= 0) {
        // Once the show is asked to end or stop, the user's screen gets its own short wait.
        const int64_t interrupt = InterruptTime();
        const int64_t deadline =
            interrupt == 0 ? 0 : std::max(interrupt, MonotonicNow()) + InterruptedWriteWait;
        const TWriteResult result = Lost ? TWriteResult::Failed : WriteScreenRestore(OutputFd, deadline);
        Lost = result == TWriteResult::Failed;
        written = result == TWriteResult::Written;
        SetScreenRestore({});
    }
    SetRawInput(false);
    return written;
}

bool TTerminal::GetSize(int32_t& columns, int32_t& rows)
{
    winsize ws{};
    if (!WindowSize(OutputFd, ws) || ws.ws_col == 0 || ws.ws_row == 0)
        return false;
    columns = ws.ws_col;
    rows = ws.ws_row;
    return true;
}

bool TTerminal::TakeResize()
{
    // The signal's flag is taken on every call, so a resize before the first flush is not
    // reported twice.
    const bool signalled = TakeWindowResize();
    const bool first = FirstResize;
    FirstResize = false;
    return first || signalled;
}

// Raw input is set again even when it is on: after a stop, whoever had the terminal meanwhile
// may have changed its modes.
void TTerminal::SetRawInput(bool raw)
{
    if (InputFd < 0 || (!raw && !Raw))
        return;
    if (raw) {
        if (!ModesSaved) {
            if (tcgetattr(InputFd, &SavedModes) != 0)
                return;
            ModesSaved = true;
        }
        termios modes = SavedModes;
        // Signals stay on: Ctrl-C must still end the show through its shut-down.
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        modes.c_cc[VMIN] = 0;
        modes.c_cc[VTIME] = 0;
        SetTerminalRestore(OutputFd, InputFd, &SavedModes);
        if (tcsetattr(InputFd, TCSANOW, &modes) == 0)
            Raw = true;
    } else {
        tcsetattr(InputFd, TCSANOW, &SavedModes);
        Raw = false;
    }
}

size_t TTerminal::ReadInput(uint8_t* buffer, size_t capacity)
{
    if (InputFd < 0 || Lost)
        return 0;
    pollfd p{InputFd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0)
        return 0;
    if ((p.revents & POLLIN) != 0) {
        const ssize_t n = read(InputFd, buffer, capacity);
        if (n > 0)
            return static_cast<size_t>(n);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return 0;
    }
    // Readable but nothing to read, or hung up: the terminal has gone.
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 || (p.revents & POLLIN) != 0)
        Lost = true;
    return 0;
}

bool TTerminal::GetPixelSize(int32_t& width, int32_t& height)
{
    winsize ws{};
    if (!WindowSize(OutputFd, ws) || ws.ws_xpixel == 0 || ws.ws_ypixel == 0)
        return false;
    width = ws.ws_xpixel;
    height = ws.ws_ypixel;
    return true;
}

bool TTerminal::WaitForInput(int32_t timeoutMs)
{
    if (InputFd < 0 || Lost)
        return false;
    pollfd p{InputFd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0;
}

bool TTerminal::WaitForForeground()
{
    for (;;) {
        if (TerminationRequested())
            return false;
        // A terminal that is not the controlling one has no front to wait for.
        const pid_t front = tcgetpgrp(OutputFd);
        if (front < 0 || front == getpgrp())
            return true;
        // Nothing is held here, so a stop asked meanwhile is served at once.
        if (TakeSuspendRequest())
            StopProcess();
        // A termination signal ends the sleep at once; the front is looked at 20 times a second.
        const timespec slice{0, 50'000'000};
        nanosleep(&slice, nullptr);
    }
}

bool TTerminal::OutputPending()
{
    if (OutputFd < 0)
        return false;
    // A pseudo-terminal always reports an empty queue; its lack of room to write is what shows
    // that the reader has not taken the previous frame.
    int queued = 0;
    if (ioctl(OutputFd, TIOCOUTQ, &queued) == 0 && queued > 0)
        return true;
    pollfd p{OutputFd, POLLOUT, 0};
    return poll(&p, 1, 0) == 0;
}
