// What the frame loop serves between two frames: the keys, the requests to end, and the
// process's stops and continues.
#pragma once

#include <cstdint>

constexpr int32_t VK_ESCAPE = 27;

// Between two frames: Ctrl-Z gives the terminal back, pauses the music and stops the process;
// once it is continued (after this stop or anyone else's) the terminal is taken again and
// painted whole, and the show goes on from where it was.
void ServeJobControl();

// Whether the key was pressed since the previous call. Only Escape is known to a terminal
// show; any other key is never pressed.
bool KeyPressed(int32_t key);

// Escape, a termination signal, or a terminal that went away: each ends the frame loop.
bool ShowEndRequested();
