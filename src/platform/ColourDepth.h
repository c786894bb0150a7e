// How many colours a terminal shows, found as terminal programs find it: from the environment
// its emulator sets, and from its terminfo entry. Everything here but the reading of the
// process's own environment and files is a pure function of its inputs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TColourDepth : uint8_t {
    Colours16,   // the 16 SGR colours (30-37, 90-97), in the terminal's own theme
    Colours256,  // the fixed entries 16-255 of the 256-colour palette
    Direct,      // 24-bit colour (38;2;r;g;b)
};

struct TColourSupport {
    TColourDepth Depth = TColourDepth::Colours16;
    // The Linux console: of its 16 colours only the first 8 serve as backgrounds.
    bool EightBackgrounds = false;

    friend bool operator==(const TColourSupport&, const TColourSupport&) = default;
};

// What a compiled terminfo entry says about colour. Valid is false for bytes that are no entry
// (or are cut short); the other fields then say nothing.
struct TTerminfoColours {
    bool Valid = false;
    int32_t MaxColors = -1;  // the colors capability; -1 when absent
    bool Direct = false;     // the RGB or Tc extended capability is present

    friend bool operator==(const TTerminfoColours&, const TTerminfoColours&) = default;
};

// Reads either compiled format (16-bit or 32-bit numbers) with its extended capabilities. Any
// bytes at all are safe to give it.
TTerminfoColours ReadTerminfoColours(std::span<const uint8_t> entry);

// The environment variables that tell.
struct TColourEnvironment {
    std::string Term;              // TERM
    std::string ColorTerm;         // COLORTERM
    std::string TermProgram;       // TERM_PROGRAM
    std::string VteVersion;        // VTE_VERSION, e.g. "7006" for 0.70.6
    bool WindowsTerminal = false;  // WT_SESSION is set
    std::string XtermVersion;      // XTERM_VERSION, e.g. "XTerm(379)"
};

// The environment first where it says 24-bit (COLORTERM, emulators known by name), the entry
// next (RGB or Tc, then its colour count), xterm itself (which has shown 256 colours for two
// decades, whatever TERM says), TERM's own name last (*-256color, *-direct). The
// Linux console is taken at its word whatever else is set: COLORTERM often comes along from
// elsewhere, and it cannot show more than its 16 colours.
TColourSupport DetectColourSupport(const TColourEnvironment& environment, std::span<const uint8_t> terminfo);

// Where a terminfo entry for term may lie, in the order ncurses searches: $TERMINFO,
// $HOME/.terminfo, each of $TERMINFO_DIRS (an empty one standing for the system folders), then
// the system folders; each folder both by first letter and by its hexadecimal code. Nothing
// for a name that could leave the folder (empty, or with a '/' or "..").
std::vector<std::string> TerminfoCandidates(std::string_view term, std::string_view terminfo,
                                            std::string_view home, std::string_view terminfoDirs);

// This process's environment, and the first entry found for its TERM (empty when none is,
// or it is larger than any real entry).
TColourEnvironment ProcessColourEnvironment();
std::vector<uint8_t> ReadProcessTerminfo(const TColourEnvironment& environment);
