// How a terminal says who it is, as far as the shade characters go, and the process's own
// terminal's from its environment (inside tmux or screen these are usually the outer
// terminal's, which is the one that draws).
#pragma once

#include <string_view>

struct TTerminalIdentity {
    std::string_view Term;               // TERM
    std::string_view TermProgram;        // TERM_PROGRAM
    std::string_view VteVersion;         // VTE_VERSION
    std::string_view AlacrittyWindowId;  // ALACRITTY_WINDOW_ID
};

TTerminalIdentity ProcessTerminalIdentity();
