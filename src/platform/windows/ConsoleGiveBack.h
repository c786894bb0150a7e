// For the console's control handler: the console the show holds given back at once (screen
// buffer, modes, code page, title, cursor), before the process is ended without the show's help.
#pragma once

void GiveBackConsoleNow();
