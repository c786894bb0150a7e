// Where the running program is: its own file as the system knows it, and the folder that holds
// it with a trailing slash. Both are empty when the system cannot tell.
#pragma once

#include <string>

std::string ProgramPath();
std::string ProgramFolder();
