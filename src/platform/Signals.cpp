#include "platform/Signals.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

std::atomic<bool> Terminate{false};
std::atomic<bool> Resized{false};

// The restore state is written only while no terminal is registered (RestoreOutput < 0), so a
// handler that sees a registered descriptor sees complete modes.
std::atomic<int> RestoreOutput{-1};
std::atomic<int> RestoreInput{-1};
std::atomic<bool> RestoreModesValid{false};
termios RestoreModes{};

constexpr char RestoreSequence[] = "\x1b[0m\x1b[?25h\x1b[23;2t";

constexpr int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};

struct sigaction Previous[NSIG];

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
    // Best effort: a dying process has no one to report a failed write to.
    [[maybe_unused]] const ssize_t n = write(out, RestoreSequence, sizeof RestoreSequence - 1);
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
}

void OnResize(int) { Resized.store(true); }

void Install(int sig, void (*handler)(int, siginfo_t*, void*), int flags)
{
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | flags;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, &Previous[sig]);
}

}  // namespace

void InstallSignalHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    // No SA_RESTART: a wait for input or a sleep returns at once, so the show gets on with
    // ending.
    for (int sig : TerminationSignals)
        Install(sig, OnTermination, 0);
    for (int sig : FatalSignals)
        Install(sig, DieOf, SA_ONSTACK);

    struct sigaction resize {};
    resize.sa_handler = OnResize;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);

    signal(SIGPIPE, SIG_IGN);
}

bool TerminationRequested() { return Terminate.load(); }

void ClearTerminationRequest() { Terminate.store(false); }

bool TakeWindowResize() { return Resized.exchange(false); }

void SetTerminalRestore(int outputFd, int inputFd, const termios* modes)
{
    RestoreOutput.store(-1);
    RestoreModesValid.store(false);
    if (modes != nullptr) {
        RestoreModes = *modes;
        RestoreModesValid.store(true);
    }
    RestoreInput.store(inputFd);
    RestoreOutput.store(outputFd);
}

void ClearTerminalRestore() { RestoreOutput.store(-1); }
