// Console output: the 80 x 50 character cells the converter fills every frame, and TConsole,
// which shows them on the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ConsoleCells.h"
#include "platform/Keyboard.h"
#include "platform/ScreenEncoder.h"
#include "platform/TerminalDevices.h"

// TConsole: the picture output. The converter fills Cells every frame; Flush shows them on the
// terminal, sending only what changed (see platform/ScreenEncoder.h). Acquire takes the terminal
// over: draws on the alternate screen (the user's screen is kept), saves the title on the
// terminal's title stack, asks for 80 x 50, hides the cursor, reads keys raw and paints the whole
// picture once. Release (and the destructor) gives it back: the user's screen, the terminal's
// own colours, the cursor, the title (popped where the terminal keeps a title stack, else set
// empty rather than left at the show's) and the input modes. Suspend and Resume give it back
// while the process is stopped and take it again, painting the whole picture.
//
// The terminal is a TTerminalDevice, the process's own terminal by default; tests and tools give
// one in memory. Every call before a successful Acquire leaves the terminal alone.

class TConsole {
public:
    // The blank cell: a space, light grey on black.
    static constexpr uint8_t BlankChar = 32;
    static constexpr uint16_t BlankAttr = 7;

    TConsole();
    explicit TConsole(std::unique_ptr<TTerminalDevice> device);
    ~TConsole();
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    // True when the show can put its picture on the terminal.
    bool Acquire();
    // False when the terminal did not take the restore (gone, or not reading while the show was
    // asked to end): then nothing more should wait on it. Safe to call repeatedly.
    bool Release();
    void Suspend();
    // Also after anyone else's stop: takes the terminal again if it was given back, and repaints.
    void Resume();
    // Stores the text; the terminal is sent an OSC 2 title only when the text changed. Control
    // characters are shown as '?', so no text can smuggle a sequence to the terminal.
    void SetTitle(const std::string& text);
    void Clear();
    void Flush();

    bool AcquireHandles();
    void SetWindowSize();
    void HideCursor();

    // Whether the Escape key was pressed since the previous call (see platform/Keyboard.h).
    bool EscapePressed();
    // The terminal went away: the show has no one to show anything to.
    bool Gone() const { return Acquired && OutputHandle->Gone(); }
    const TScreenEncoder& Encoder() const { return FEncoder; }

    // The terminal, standing in for the console's output handle.
    std::unique_ptr<TTerminalDevice> OutputHandle;
    // Zero-filled at creation: the flush inside Acquire shows them before any Clear.
    std::array<TCharCell, ConsoleCellCount> Cells{};
    std::string Title;

private:
    void Send(std::string_view bytes);
    void TakeScreen();

    TScreenEncoder FEncoder;
    TEscapeDetector FKeys;
    bool Acquired = false;
    bool Held = false;  // the screen is the show's: taken and not given back
    bool TitleSent = false;
    std::string FTitleSequence;
};
