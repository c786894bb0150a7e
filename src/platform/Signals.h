// The signals the show answers, process-wide.
//   SIGINT, SIGTERM, SIGHUP  only recorded: the frame loop ends as on Escape and the show shuts
//                            down as usual. A second one while the first is pending ends the
//                            process at once, as a fatal signal does.
//   SIGTSTP (Ctrl-Z)         while a terminal is held: only recorded; the program gives the
//                            terminal back, calls StopProcess and takes the terminal again.
//                            While none is held the process stops at once, as by default.
//   SIGCONT                  only recorded: whoever stopped the process, the terminal may have
//                            been changed meanwhile and is taken again and repainted.
//   SIGWINCH                 only recorded: the console repaints at its next flush.
//   SIGPIPE                  ignored: a closed output shows as a failed write instead.
//   every other signal whose default action ends the process (the faults, SIGQUIT, SIGUSR1,
//   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR, SIGSTKFLT and the
//   real-time signals)       puts the terminal back, hands the signal to the handler that was
//                            there before, then dies of it as the process would have.
// A signal the process was started with ignored stays ignored. Handlers are installed once;
// everything they touch is async-signal-safe.
#pragma once

#include <csignal>
#include <cstdint>
#include <string_view>
#include <termios.h>

void InstallSignalHandlers();

// A termination signal has arrived (it stays set).
bool TerminationRequested();
// For tests and tools that run several shows in one process.
void ClearTerminationRequest();
// Whether the terminal changed size since the previous call.
bool TakeWindowResize();
// Whether Ctrl-Z came while a terminal was held, since the previous call.
bool TakeSuspendRequest();
// Whether the process was continued after a stop since the previous call.
bool TakeContinued();
// Stops the process as SIGTSTP's default action does (the shell sees the job stopped);
// returns once it is continued.
void StopProcess();

// Threads started while one of these lives block the asynchronous signals, so that every one
// reaches the program thread: its waits are the ones they must end, and a handler never runs
// beside the program's own restore.
class TSignalsToProgramThread {
public:
    TSignalsToProgramThread();
    ~TSignalsToProgramThread();
    TSignalsToProgramThread(const TSignalsToProgramThread&) = delete;
    TSignalsToProgramThread& operator=(const TSignalsToProgramThread&) = delete;

private:
    sigset_t Previous;
};

// The monotonic time in nanoseconds.
int64_t MonotonicNow();
// When the show was asked to end or to stop (the earliest request still pending, monotonic
// nanoseconds), 0 when it was not. Writes to the terminal wait for it at most 0.5 s past this.
int64_t InterruptTime();
constexpr int64_t InterruptedWriteWait = 500'000'000;

// What a dying or stopping process puts back: the input modes of inputFd (if modes is not
// null) and, on outputFd, the sequence given to SetScreenRestore (at most ScreenRestoreCapacity
// bytes; longer ones are cut). Registered while the terminal is held; clearing it stops the
// process at once if Ctrl-Z came meanwhile, as the stop was only put off for the terminal.
constexpr size_t ScreenRestoreCapacity = 128;
void SetTerminalRestore(int outputFd, int inputFd, const termios* modes);
void SetScreenRestore(std::string_view sequence);
void ClearTerminalRestore();
// The program's own restore: writes what of the screen's restore sequence is not on the terminal
// yet (waiting as WriteAll does), so that a handler that comes meanwhile writes only the rest.
enum class TWriteResult;
TWriteResult WriteScreenRestore(int fd, int64_t deadline);
