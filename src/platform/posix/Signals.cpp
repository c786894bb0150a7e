#include "platform/Signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "platform/Clocks.h"
#include "platform/Interrupts.h"
#include "platform/posix/TerminalRestore.h"
#include "platform/posix/Writes.h"

static_assert(sizeof(sigset_t) <= 128 && alignof(sigset_t) <= 8, "the saved mask fits its bytes");

namespace {

std::atomic<bool> Terminate{false};
std::atomic<bool> Resized{false};
std::atomic<bool> Suspend{false};
std::atomic<bool> Continued{false};

// The modes are written only while they are marked invalid, and the sequence only while its
// length is 0, so a handler that interrupts an update sees either the old state or nothing.
std::atomic<int> RestoreOutput{-1};
std::atomic<int> RestoreInput{-1};
std::atomic<bool> RestoreModesValid{false};
termios RestoreModes{};
std::atomic<size_t> ScreenRestoreLength{0};
std::atomic<size_t> ScreenRestoreDone{0};  // how much of it is on the terminal already
char ScreenRestore[ScreenRestoreCapacity];

constexpr int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
// A fault ends the process whatever the disposition it was started with (the kernel puts the
// default back for an ignored one), so these are always handled.
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int FatalSignals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR,  SIGSTKFLT};

struct sigaction Previous[NSIG];

// Drops what the terminal was sent and has not shown, and lets it show again if the user had
// stopped it (Ctrl-S): the process is ending, and the user's screen must come back.
void DiscardQueuedOutput(int fd)
{
    tcflush(fd, TCOFLUSH);
    tcflow(fd, TCOON);
}

void RestoreTerminal()
{
    const int out = RestoreOutput.exchange(-1);
    if (out < 0)
        return;
    if (RestoreModesValid.load()) {
        const int in = RestoreInput.load();
        if (in >= 0)
            tcsetattr(in, TCSANOW, &RestoreModes);
    }
    // Best effort, and bounded: a dying process has no one to report a failed write to, and a
    // terminal that stopped reading must not keep it alive.
    const size_t done = ScreenRestoreDone.load();
    const size_t length = ScreenRestoreLength.load();
    if (done >= length)
        return;
    // A reader that stopped (its queue full, or Ctrl-S) would keep the restore out: the picture
    // it has not taken makes way, and with it what of the restore was queued.
    size_t from = done;
    const ssize_t n = write(out, ScreenRestore + from, length - from);
    if (n > 0)
        from += static_cast<size_t>(n);
    else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        DiscardQueuedOutput(out);
        from = 0;
    }
    if (from < length)
        WriteAll(out, ScreenRestore + from, length - from, MonotonicNow() + InterruptedWriteWait);
}

void DieOf(int sig, siginfo_t* info, void* context)
{
    RestoreTerminal();
    const struct sigaction& old = Previous[sig];
    sigaction(sig, &old, nullptr);
    if ((old.sa_flags & SA_SIGINFO) != 0 && old.sa_sigaction != nullptr) {
        old.sa_sigaction(sig, info, context);
    } else if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
        old.sa_handler(sig);
    }
    // Whatever the chained handler did, the process dies of the signal: with the default action
    // back in place, the signal is delivered again as soon as this handler returns.
    signal(sig, SIG_DFL);
    raise(sig);
}

void OnTermination(int sig, siginfo_t* info, void* context)
{
    if (Terminate.exchange(true))
        DieOf(sig, info, context);
    NoteInterrupt(TInterrupt::Termination);
}

void OnSuspend(int, siginfo_t*, void*)
{
    const int savedErrno = errno;
    if (RestoreOutput.load() >= 0) {
        NoteInterrupt(TInterrupt::Suspend);
        Suspend.store(true);
    } else {
        StopProcess();
    }
    errno = savedErrno;
}

void OnContinue(int, siginfo_t*, void*) { Continued.store(true); }

void OnResize(int, siginfo_t*, void*) { Resized.store(true); }

void Install(int sig, void (*handler)(int, siginfo_t*, void*), int flags)
{
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | flags;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, &Previous[sig]);
}

// A signal ignored by whoever started the process (nohup, a background job) would not have
// ended it; handling it would.
void InstallUnlessIgnored(int sig, void (*handler)(int, siginfo_t*, void*), int flags)
{
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
        current.sa_handler == SIG_IGN)
        return;
    Install(sig, handler, flags);
}

}  // namespace

void InstallSignalHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    // No SA_RESTART for the termination signals: a wait for input or a sleep returns at once,
    // so the show gets on with ending. Job control and resizes leave the waits as they were.
    for (int sig : TerminationSignals)
        InstallUnlessIgnored(sig, OnTermination, 0);
    for (int sig : FaultSignals)
        Install(sig, DieOf, SA_ONSTACK);
    for (int sig : FatalSignals)
        InstallUnlessIgnored(sig, DieOf, 0);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        InstallUnlessIgnored(sig, DieOf, 0);
    InstallUnlessIgnored(SIGTSTP, OnSuspend, SA_RESTART);
    // The terminal's own stops for a background job: restarting the call that raised one would
    // raise it again at once, so they end it instead.
    InstallUnlessIgnored(SIGTTIN, OnSuspend, 0);
    InstallUnlessIgnored(SIGTTOU, OnSuspend, 0);
    Install(SIGCONT, OnContinue, SA_RESTART);
    Install(SIGWINCH, OnResize, SA_RESTART);
    signal(SIGPIPE, SIG_IGN);
}

bool TerminationRequested() { return Terminate.load(); }

void ClearTerminationRequest()
{
    Terminate.store(false);
    ClearInterrupt(TInterrupt::Termination);
}

bool TakeWindowResize() { return Resized.exchange(false); }

bool TakeSuspendRequest()
{
    const bool requested = Suspend.exchange(false);
    ClearInterrupt(TInterrupt::Suspend);
    return requested;
}

bool TakeContinued() { return Continued.exchange(false); }

void StopProcess()
{
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction handler {};
    sigaction(SIGTSTP, &stop, &handler);
    // Inside the handler SIGTSTP is blocked; the stop must happen now, not when it returns.
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigset_t mask;
    pthread_sigmask(SIG_UNBLOCK, &tstp, &mask);
    raise(SIGTSTP);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGTSTP, &handler, nullptr);
}

// A fault is delivered to the thread that made it, which must not block it.
TSignalsToProgramThread::TSignalsToProgramThread()
{
    sigset_t asynchronous;
    sigfillset(&asynchronous);
    for (int sig : FaultSignals)
        sigdelset(&asynchronous, sig);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &asynchronous, &previous);
    std::memcpy(Previous, &previous, sizeof previous);
}

TSignalsToProgramThread::~TSignalsToProgramThread()
{
    sigset_t previous;
    std::memcpy(&previous, Previous, sizeof previous);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void SetTerminalRestore(int outputFd, int inputFd, const termios* modes)
{
    RestoreModesValid.store(false);
    if (modes != nullptr) {
        RestoreModes = *modes;
        RestoreModesValid.store(true);
    }
    RestoreInput.store(inputFd);
    RestoreOutput.store(outputFd);
}

void SetScreenRestore(std::string_view sequence)
{
    const size_t length = sequence.size() < ScreenRestoreCapacity ? sequence.size() : ScreenRestoreCapacity;
    ScreenRestoreLength.store(0);
    ScreenRestoreDone.store(0);
    sequence.copy(ScreenRestore, length);
    ScreenRestoreLength.store(length);
}

TWriteResult WriteScreenRestore(int fd, int64_t deadline)
{
    sigset_t all;
    sigfillset(&all);
    bool discarded = false;
    for (;;) {
        const size_t done = ScreenRestoreDone.load();
        const size_t length = ScreenRestoreLength.load();
        if (done >= length)
            return TWriteResult::Written;
        // A handler must see each byte either written or not, never both: a signal that comes
        // with the write is held until the count says so.
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, &all, &mask);
        const ssize_t n = write(fd, ScreenRestore + done, length - done);
        const int error = errno;
        if (n > 0)
            ScreenRestoreDone.store(done + static_cast<size_t>(n));
        pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        if (n > 0)
            continue;
        // Asked to end while the terminal takes nothing: the unsent picture makes way, and the
        // restore starts again from its beginning, as what of it was queued went too.
        if (!discarded && InterruptTime() != 0) {
            discarded = true;
            pthread_sigmask(SIG_BLOCK, &all, &mask);
            DiscardQueuedOutput(fd);
            ScreenRestoreDone.store(0);
            pthread_sigmask(SIG_SETMASK, &mask, nullptr);
            continue;
        }
        if (const TWriteResult wait = WaitWritable(fd, n < 0 ? error : EIO, deadline);
            wait != TWriteResult::Written)
            return wait;
    }
}

void ClearTerminalRestore()
{
    RestoreOutput.store(-1);
    ScreenRestoreLength.store(0);
    if (TakeSuspendRequest())
        StopProcess();
}
