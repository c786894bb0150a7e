// TTerminal: the process's text terminal as the console's picture device. The picture goes to
// standard output when that is a terminal, otherwise to /dev/tty (the controlling terminal,
// which also serves a show whose standard output is redirected); with neither there is no
// terminal and Open fails. Keys are read from standard input when it is a terminal, else from
// /dev/tty.
//
// Every write goes through WriteAll, which finishes the whole block: partial writes, EINTR and
// EAGAIN (waiting with poll) are handled there. A write that fails for good (hung-up terminal,
// closed output) marks the terminal Gone; nothing retries it.
#pragma once

#include <termios.h>

#include "platform/TerminalDevices.h"

// Writes the whole block to fd; false when the descriptor fails for good.
bool WriteAll(int fd, const char* data, size_t size);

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
