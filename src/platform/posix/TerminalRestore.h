// What a dying or stopping process puts back: the input modes of inputFd (if modes is not
// null) and, on outputFd, the sequence given to SetScreenRestore (at most ScreenRestoreCapacity
// bytes; longer ones are cut). Registered while the terminal is held; clearing it stops the
// process at once if Ctrl-Z came meanwhile, as the stop was only put off for the terminal.
// The signal handlers of posix/Signals.cpp write it; the terminal registers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <termios.h>

#include "platform/posix/Writes.h"

constexpr size_t ScreenRestoreCapacity = 128;
void SetTerminalRestore(int outputFd, int inputFd, const termios* modes);
void SetScreenRestore(std::string_view sequence);
void ClearTerminalRestore();
// The program's own restore: writes what of the screen's restore sequence is not on the terminal
// yet (waiting as WriteAll does), so that a handler that comes meanwhile writes only the rest.
TWriteResult WriteScreenRestore(int fd, int64_t deadline);
