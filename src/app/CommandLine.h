// The show's command line: turns the program's arguments into the options the show runs with,
// or into text to print and a status to exit with (help and version: status 0 on standard
// output; an unknown option or a bad value: one line naming it, then the usage line, status 2
// on standard error). Nothing here prints or runs the show.
#pragma once

#include <span>
#include <string>

#include "app/ShowSettings.h"

// Exit status for a command line the show cannot run with.
constexpr int BadCommandLineStatus = 2;

struct TCommandLine {
    bool Run = false;  // true: start the show with Options; false: print Text, exit with Status
    TShowOptions Options;
    int Status = 0;
    std::string Text;  // ends with a line break when not empty
    bool TextIsError = false;
};

// args[0] is the program's name as it was started; the name shown is its last path part.
TCommandLine ParseCommandLine(std::span<const char* const> args);
