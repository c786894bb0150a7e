// The signals the show answers, process-wide.
//   SIGINT, SIGTERM, SIGHUP  only recorded: the frame loop ends as on Escape and the show shuts
//                            down as usual. A second one while the first is pending ends the
//                            process at once, as a fatal signal does.
//   SIGTSTP (Ctrl-Z),        while a terminal is held: only recorded; the program gives the
//   SIGTTIN, SIGTTOU         terminal back, calls StopProcess and takes the terminal again.
//                            While none is held the process stops at once, as by default.
//   SIGCONT                  only recorded: whoever stopped the process, the terminal may have
//                            been changed meanwhile and is taken again and repainted, once
//                            the process is in front on it (a background job never takes it).
//   SIGWINCH                 only recorded: the console repaints at its next flush.
//   SIGPIPE                  ignored: a closed output shows as a failed write instead.
//   every other signal whose default action ends the process (the faults, SIGQUIT, SIGUSR1,
//   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR, SIGSTKFLT and the
//   real-time signals)       puts the terminal back, hands the signal to the handler that was
//                            there before, then dies of it as the process would have.
// A signal the process was started with ignored stays ignored. Handlers are installed once;
// everything they touch is async-signal-safe.
#pragma once

#include <cstdint>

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
    // The system's signal mask as it was, kept as bytes so that no system header is needed here.
    alignas(8) unsigned char Previous[128];
};
