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

#include <cstdio>
#include <memory>

#include "platform/TerminalDevices.h"

// The process's own terminal, as described above, not yet opened.
std::unique_ptr<TTerminalDevice> MakeSystemTerminal();

// Whether the stream is a terminal (a pipe, a file or /dev/null is not).
bool IsTerminal(std::FILE* file);

// Why MakeSystemTerminal's terminal did not open, in the system's own words: the line the show
// prints when it has nowhere to draw.
extern const char NoTerminalMessage[];
