#include "platform/Signals.h"

#include <windows.h>

#include <atomic>

#include "platform/Interrupts.h"
#include "platform/windows/ConsoleGiveBack.h"

// Windows has no signals: the console calls a handler, on a thread of its own, for Ctrl-C,
// Ctrl-Break, the console window closing, log-off and shut-down. Each is a request to end;
// there is no Ctrl-Z job control to stop and continue the process, and size changes come with
// the console's input events.

namespace {

std::atomic<bool> Terminate{false};

BOOL WINAPI OnControl(DWORD event)
{
    // A second request while the first is pending: the default handler ends the process at once,
    // so the console is given back here first.
    if (Terminate.exchange(true)) {
        GiveBackConsoleNow();
        return FALSE;
    }
    NoteInterrupt(TInterrupt::Termination);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // For close, log-off and shut-down the process ends as soon as this handler returns, and
    // Windows allows 5 s at most: the program thread ends the show meanwhile, and its exit ends
    // this wait.
    Sleep(5000);
    return TRUE;
}

}  // namespace

void InstallSignalHandlers()
{
    static const bool installed = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
    (void)installed;
}

bool TerminationRequested() { return Terminate.load(); }

void ClearTerminationRequest()
{
    Terminate.store(false);
    ClearInterrupt(TInterrupt::Termination);
}

bool TakeWindowResize() { return false; }

bool TakeSuspendRequest() { return false; }

bool TakeContinued() { return false; }

void StopProcess() {}

// The console's handler thread is the system's own; no thread of the program can be kept from it.
TSignalsToProgramThread::TSignalsToProgramThread() : Previous{} {}

TSignalsToProgramThread::~TSignalsToProgramThread() = default;
