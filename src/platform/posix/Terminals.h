// TTerminal: the system terminal of platform/Terminals.h on a POSIX system.
#pragma once

#include <termios.h>

#include "platform/Terminals.h"

// Keeps a separate descriptor for output and for input, with the terminal modes saved beside them.
// Copying is deleted, so two objects never hold the same descriptors and saved modes. Gone reads
// the Lost flag and makes no system call.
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
    bool WaitForInput(int32_t timeoutMs) override;
    bool OutputPending() override;
    bool WaitForForeground() override;

private:
    // -1 stands for no descriptor, since 0 is a valid one.
    int OutputFd = -1;
    int InputFd = -1;
    bool OwnOutput = false;
    bool OwnInput = false;
    bool FirstResize = false;
    bool Lost = false;
    bool ModesSaved = false;
    bool Raw = false;
    // Zeroed modes look like real ones, so ModesSaved is kept separately.
    termios SavedModes{};
};
