// What the frame loop serves between two frames: the keys, the requests to end, and the
// process's stops and continues.
#pragma once

#include <cstdint>

// Between two frames: Ctrl-Z gives the terminal back, pauses the music and stops the process;
// once it is continued (after this stop or anyone else's) the terminal is taken again and
// painted whole, and the show goes on from where it was.
void ServeJobControl();

// A key that ends the show (app/ShowKeys.h), a termination signal, or a terminal that went
// away: each ends the frame loop. The other keys are served here too.
bool ShowEndRequested();
