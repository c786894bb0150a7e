// TTerminal: the process's text terminal as the console's picture device. The picture goes to
// standard output when that is a terminal, otherwise to /dev/tty (the controlling terminal,
// which also serves a show whose standard output is redirected); with neither there is no
// terminal and Open fails. Keys are read from standard input when it is a terminal, else from
// /dev/tty.
//
// The picture is written through a description of the terminal of its own, opened without
// blocking, so that every wait for the terminal is a poll that can be bounded; the descriptors
// the process was started with keep their flags. Every write goes through WriteAll, which
// finishes the whole block: partial writes, EINTR and EAGAIN are handled there. A write that
// fails for good (hung-up terminal, closed output) marks the terminal Gone; nothing retries it.
// A terminal that has stopped reading (Ctrl-S) holds the show up as long as it likes, except
// once the show has been asked to end or to stop: then a write gives up 0.5 s after the request.
#pragma once

#include <cstdint>
#include <termios.h>

#include "platform/TerminalDevices.h"

enum class TWriteResult { Written, TimedOut, Failed };

// Writes the whole block to fd. Without a deadline (monotonic nanoseconds, see
// platform/Signals.h) it waits as long as the terminal needs until the show is interrupted,
// then InterruptedWriteWait past the request; with one, never past it. Async-signal-safe.
TWriteResult WriteAll(int fd, const char* data, size_t size, int64_t deadline = 0);
// One wait of that loop after write failed with error: Written when it may be tried again.
TWriteResult WaitWritable(int fd, int error, int64_t deadline);

class TTerminal final : public TTerminalDevice {
public:
    TTerminal() = default;
    ~TTerminal() override;
    TTerminal(const TTerminal&) = delete;
    TTerminal& operator=(const TTerminal&) = delete;

    bool Open() override;
    void Close() override;
    bool Write(const char* data, size_t size) override;
    bool GetSize(int32_t& columns, int32_t& rows) override;
    bool TakeResize() override;
    void SetRawInput(bool raw) override;
    size_t ReadInput(uint8_t* buffer, size_t capacity) override;
    bool Gone() const override { return Lost; }
    void SetRestoreSequence(std::string_view bytes) override;
    bool GiveBack() override;
    bool GetPixelSize(int32_t& width, int32_t& height) override;
    bool QueryCellSize(int32_t& width, int32_t& height, int32_t timeoutMs) override;
    bool OutputPending() override;

private:
    int OutputFd = -1;
    int InputFd = -1;
    bool OwnOutput = false;
    bool OwnInput = false;
    bool FirstResize = false;
    bool Lost = false;
    bool ModesSaved = false;
    bool Raw = false;
    termios SavedModes{};
};
