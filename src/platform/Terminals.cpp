/*
 * Picks one descriptor for the picture and one for keys, and holds them from Open to Close; calls
 * that need a descriptor return early while it is negative. A write that fails for good, or a
 * hang-up seen by ReadInput, sets Lost, which turns both Write and ReadInput away until a Close
 * and a new Open. Open, SetRawInput and Close keep the signal code's restore registration in step
 * with what has been changed, so that a process ended by a signal can still put the input modes
 * back.
 */
#include "platform/Terminals.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/Signals.h"

// True only once all size bytes are written; on false, part of the block may already be on the
// terminal.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone made the descriptor non-blocking; wait as a blocking write would, but
            // notice a terminal that goes away meanwhile.
            pollfd p{fd, POLLOUT, 0};
            const int r = poll(&p, 1, -1);
            if (r < 0 && errno != EINTR)
                return false;
            // An interrupted poll passes both checks and leads to another write, which succeeds or
            // reports the state again.
            if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

TTerminal::~TTerminal() { Close(); }

bool TTerminal::Open()
{
    if (OutputFd >= 0)
        return true;
    if (isatty(STDOUT_FILENO)) {
        OutputFd = STDOUT_FILENO;
    } else {
        OutputFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (OutputFd < 0)
            return false;
        OwnOutput = true;
    }
    if (isatty(STDIN_FILENO)) {
        InputFd = STDIN_FILENO;
    } else if (OwnOutput) {
        // /dev/tty was opened for reading and writing, so one descriptor serves both; OwnInput
        // stays false and Close closes it only once.
        InputFd = OutputFd;
    } else {
        // Failure here does not fail Open: InputFd is -1, the picture is shown without keys.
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
    // The order matters: the modes go back while the descriptor is open and still registered, and
    // the registration ends before the close, so that no handler uses a number that is closed or
    // reused.
    SetRawInput(false);
    ClearTerminalRestore();
    if (OwnInput)
        close(InputFd);
    if (OwnOutput)
        close(OutputFd);
    OutputFd = InputFd = -1;
    OwnOutput = OwnInput = false;
    // The next Open may find another terminal, whose modes must be read afresh.
    ModesSaved = false;
}

bool TTerminal::Write(const char* data, size_t size)
{
    if (OutputFd < 0 || Lost)
        return false;
    if (!WriteAll(OutputFd, data, size))
        Lost = true;
    return !Lost;
}

bool TTerminal::GetSize(int32_t& columns, int32_t& rows)
{
    winsize ws{};
    if (OutputFd < 0 || ioctl(OutputFd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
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

void TTerminal::SetRawInput(bool raw)
{
    if (InputFd < 0 || raw == Raw)
        return;
    if (raw) {
        // Read once per Open, so that switching raw on again starts from the user's modes.
        if (!ModesSaved) {
            if (tcgetattr(InputFd, &SavedModes) != 0)
                return;
            ModesSaved = true;
        }
        termios modes = SavedModes;
        // Signals stay on: Ctrl-C must still end the show through its shut-down.
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        // With both at 0 a read returns at once, even with no key waiting.
        modes.c_cc[VMIN] = 0;
        modes.c_cc[VTIME] = 0;
        // Registered before the change: a signal between the two calls already finds the modes to
        // put back.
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

// The size of the whole window, not of a cell; a terminal that leaves the pixel fields at 0 gives
// false.
bool TTerminal::GetPixelSize(int32_t& width, int32_t& height)
{
    winsize ws{};
    if (OutputFd < 0 || ioctl(OutputFd, TIOCGWINSZ, &ws) != 0 || ws.ws_xpixel == 0 || ws.ws_ypixel == 0)
        return false;
    width = ws.ws_xpixel;
    height = ws.ws_ypixel;
    return true;
}

// Needs raw input: the reply has no newline, so in line mode it would not become readable before
// the timeout. It may arrive in pieces, hence the parse of all bytes so far after each read.
bool TTerminal::QueryCellSize(int32_t& width, int32_t& height, int32_t timeoutMs)
{
    if (InputFd < 0 || !Write("\x1b[16t", 5))
        return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string reply;
    for (Clock::time_point now = Clock::now(); now < end && reply.size() < 256; now = Clock::now()) {
        pollfd p{InputFd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        // The count is rounded down: with 0.4 ms left it is 0, and without the 1 added poll would
        // return at once and the loop would spin.
        if (poll(&p, 1, static_cast<int>(left) + 1) <= 0 || (p.revents & POLLIN) == 0)
            continue;
        char bytes[64];
        const ssize_t n = read(InputFd, bytes, sizeof bytes);
        if (n <= 0)
            break;
        reply.append(bytes, static_cast<size_t>(n));
        if (ParseCellSizeReply(reply, width, height))
            return true;
    }
    return false;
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
    // Only 0, no room yet, counts as pending; a hung-up terminal makes poll return 1, so nobody
    // waits for it.
    return poll(&p, 1, 0) == 0;
}
