// Where the running program is: its own file as the system knows it, the folder that holds it
// with a trailing slash, and the file's name alone. Each is empty when the system cannot tell.
#pragma once

#include <string>

std::string ProgramPath();
std::string ProgramFolder();
std::string ProgramName();
