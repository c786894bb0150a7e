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
// over: asks for 80 x 50, hides the cursor, reads keys raw and paints the whole picture once. The
// destructor puts the terminal back: cursor, title and input modes.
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
    // Stores the text; the terminal is sent an OSC 2 title only when the text changed. Control
    // characters are shown as '?', so no text can smuggle a sequence to the terminal.
    void SetTitle(const std::string& text);
    void Clear();
    void Flush();

    bool AcquireHandles();
    void SetWindowSize();
    void HideCursor();
    void ShowCursor();

    // Whether the Escape key was pressed since the previous call (see platform/Keyboard.h).
    bool EscapePressed();
    // Back to line input, with echo, as a wait for Enter needs.
    void ReleaseKeyboard();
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

    TScreenEncoder FEncoder;
    TEscapeDetector FKeys;
    bool Acquired = false;
    bool TitleSent = false;
    std::string FTitleSequence;
};
