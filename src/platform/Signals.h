// The signals the show answers, process-wide.
//   SIGINT, SIGTERM, SIGHUP  only recorded: the frame loop ends as on Escape and the show shuts
//                            down as usual. A second one while the first is pending ends the
//                            process at once, as a fatal signal does.
//   SIGWINCH                 only recorded: the console repaints at its next flush.
//   SIGPIPE                  ignored: a closed output shows as a failed write instead.
//   fatal signals            put the terminal back, hand the signal to the handler that was
//                            there before, then die of it as the process would have.
// Handlers are installed once; everything they touch is async-signal-safe.
#pragma once

#include <termios.h>

void InstallSignalHandlers();

// A termination signal has arrived (it stays set).
bool TerminationRequested();
// For tests and tools that run several shows in one process.
void ClearTerminationRequest();
// Whether the terminal changed size since the previous call.
bool TakeWindowResize();

// What a dying process puts back: the input modes of inputFd (if modes is not null), and the
// cursor and colours of outputFd. Registered while the terminal is in use.
void SetTerminalRestore(int outputFd, int inputFd, const termios* modes);
void ClearTerminalRestore();
