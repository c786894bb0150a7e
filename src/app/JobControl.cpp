#include "app/JobControl.h"

#include "app/Consoles.h"
#include "app/EmuTimers.h"
#include "app/Main.h"
#include "app/ShowKeys.h"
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
        if (suspend && !DemoMain->Controls.Paused)
            BASS_Start();
        // The stopped time is no show time: the next frame is measured from here.
        DemoMain->Timer->RetrieveLatency();
    }
}

bool ShowEndRequested()
{
    // The keys first: they are served every pass, whatever else ends the show.
    const bool quit = ServeKeys();
    return quit || TerminationRequested() || (Console != nullptr && Console->Gone());
}
