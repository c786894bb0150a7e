#include "app/JobControl.h"

#include "app/Consoles.h"
#include "app/EmuTimers.h"
#include "app/Main.h"
#include "audio/Dynamic_Bass.h"
#include "globals/Globals.h"
#include "platform/Signals.h"

void ServeJobControl()
{
    const bool suspend = TakeSuspendRequest();
    if (suspend) {
        Console->Suspend();
        BASS_Pause();
        StopProcess();
    }
    if (TakeContinued() || suspend) {
        // Continued in the background (bg, kill %1) the show waits for the front; ended there,
        // it leaves the terminal as it is.
        if (!Console->Resume())
            return;
        if (suspend)
            BASS_Start();
        // The stopped time is no show time: the next frame is measured from here.
        DemoMain->Timer->RetrieveLatency();
    }
}

bool KeyPressed(int32_t key) { return key == VK_ESCAPE && Console != nullptr && Console->EscapePressed(); }

bool ShowEndRequested()
{
    // Escape first: reading the keys every pass keeps the "since the previous call" meaning.
    const bool escape = KeyPressed(VK_ESCAPE);
    return escape || TerminationRequested() || (Console != nullptr && Console->Gone());
}
