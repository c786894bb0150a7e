// Console output: the character cells the converter fills every frame, and TConsole, which
// fits them to the terminal and shows them there.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ShowSettings.h"
#include "platform/CellGrid.h"
#include "platform/ConsoleCells.h"
#include "platform/InputDecoder.h"
#include "platform/ScreenEncoder.h"
#include "platform/TerminalDevices.h"
#include "platform/TerminalIdentity.h"
#include "surfaces/SystemSurfaces.h"

// VTE terminals and alacritty draw the shades as translucent fills blended in sRGB; xterm,
// rxvt-unicode, kitty and the rest as dot patterns.
TShadeModel DetectShadeModel(const TTerminalIdentity& terminal);

// The look shown for the one asked on this terminal. Auto: sextants where the terminal draws
// them itself (kitty, VTE terminals), quadrants elsewhere (every common font has them, and
// most terminals draw them); octants only when asked, as no terminal measured draws them. A
// terminal of 8 backgrounds (the Linux console) gets the blocks look for auto: its font has
// the half blocks but none of the finer patterns. Its table look has a table of its own.
TLook ChooseLook(TLook asked, const TTerminalIdentity& terminal, TColourSupport colours);

// TConsole: the picture output. Refit chooses the cell grid from the terminal and the options:
// by default the largest grid of the picture's shape, centred, the margin painted black; the
// classic option gives the designed 80 x 50 in the top-left corner (and asks the window for
// that size); a fixed grid is centred. Every frame the converter fills Cells (the table look),
// the resampler fills Blocks (two picture rows per cell row), or the resampler fills SubPixels
// and the blitter BlockCells from them (the sub-pixel looks); Flush shows them on the
// terminal, sending only what changed (see platform/ScreenEncoder.h), and sends nothing while
// the terminal still holds the previous frame. A terminal too small for any picture gets a
// one-line notice instead. Acquire takes the terminal over: draws on the alternate screen (the
// user's screen is kept), saves the title on the terminal's title stack, hides the cursor, reads
// keys raw and paints the whole picture once. Release (and the destructor) gives it back: the
// user's screen, the terminal's own colours, the cursor, the title (popped where the terminal
// keeps a title stack, else set empty rather than left at the show's) and the input modes.
// Suspend and Resume give it back while the process is stopped and take it again, painting the
// whole picture. A device that holds cells itself (the designed way, see
// platform/TerminalDevices.h) is given the 80 x 50 cells of the table look and the title as they
// are, and keeps the user's screen itself.
//
// Where the terminal says it knows synchronized updates, every frame is one, so it is never
// shown half drawn. Where it answers the status request, each frame ends with one and the
// next frame waits for its answer: at most one frame is on its way, however slow the link, so
// a key's effect (and the end of the show) is never queued behind more than that frame. A
// terminal that does not answer gets frames while the system takes them without waiting.
//
// The terminal is a TTerminalDevice, the process's own terminal by default; tests and tools give
// one in memory. Every call before a successful Acquire leaves the terminal alone.

class TConsole {
public:
    // The blank cell: a space, light grey on black.
    static constexpr uint8_t BlankChar = 32;
    static constexpr uint16_t BlankAttr = 7;

    // What the notice says when the terminal cannot hold a picture, longest first: the longest
    // that fits the terminal's width is shown, so that no word is cut, down to a single column.
    static constexpr std::array<std::string_view, 4> TooSmallNotices = {
        "terminal too small: 16 \u00D7 5 needed", "too small: 16\u00D75", "16\u00D75", "!"};
    // How long the start-up query waits for a terminal that does not answer.
    static constexpr int32_t QueryTimeoutMs = 100;
    // A terminal that answered the start-up query but leaves a frame's status request
    // unanswered this long (a lost answer, a multiplexer detached) gets the next frame as soon
    // as the system takes it, as a terminal that never answers does.
    static constexpr int64_t StatusTimeoutNs = 1'000'000'000;

    TConsole();
    explicit TConsole(std::unique_ptr<TTerminalDevice> device);
    ~TConsole();
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    // True when the show can put its picture on the terminal. A show in the background waits,
    // drawing nothing, until it is in front; false when it was asked to end meanwhile.
    bool Acquire();
    // False when the terminal did not take the restore (gone, or not reading while the show was
    // asked to end): then nothing more should wait on it. Safe to call repeatedly.
    bool Release();
    void Suspend();
    // Also after anyone else's stop: takes the terminal again if it was given back, and repaints,
    // once the show is in front again (continued in the background, it waits). False when it
    // was asked to end before: the terminal stays as the user has it.
    bool Resume();
    // Whether the screen is the show's: taken, and not given back since.
    bool HoldsScreen() const { return Held; }
    // Stores the text; the terminal is sent an OSC 2 title only when the text changed. Control
    // characters are shown as '?', so no text can smuggle a sequence to the terminal.
    void SetTitle(const std::string& text);
    // Takes the look, the grid, the cell aspect and the colour depth (24-bit when unset) from
    // the options; before Acquire. The look is one a console shows: never Auto.
    void Configure(const TShowOptions& options);
    // Chooses the grid again after a size change of the terminal (and on the first call), and
    // then sizes the look's cells and pictures to it; true when it did.
    bool Refit();
    void Clear();
    void Flush();
    const TCellGrid& Grid() const { return FEncoder.Grid(); }
    // The grid is larger than the terminal: the part past its right or bottom edge is not shown.
    bool Cropped() const;
    TLook Look() const { return FOptions.Look; }

    // Reads whatever input has arrived; the keys in it wait for NextKey, in order.
    void ReadInput();
    // The oldest key read and not yet taken (see platform/InputDecoder.h).
    bool NextKey(TKeyPress& key) { return FInput.NextKey(key); }
    // Shows the line of text over the bottom row of the table look's picture until the time
    // (MonotonicNow); the text must outlive it.
    void ShowHelpLine(std::string_view text, int64_t until);
    // Whether the help line has come or gone since the last frame sent.
    bool HelpChanged() const;
    // Takes the look; the next frame paints the whole picture in it.
    void SetLook(TLook look);
    // Whether the terminal shows each frame whole (synchronized updates), and whether each
    // frame waits for the terminal's answer to the previous one's status request.
    bool Synchronized() const { return FSynchronized; }
    bool FlowControlled() const { return AnswersStatus; }
    // The terminal went away: the show has no one to show anything to.
    bool Gone() const { return Acquired && OutputHandle->Gone(); }
    const TScreenEncoder& Encoder() const { return FEncoder; }

    // The terminal, standing in for the console's output handle.
    std::unique_ptr<TTerminalDevice> OutputHandle;
    // The grid's cells, row-major; zero-filled when made: the flush inside Acquire shows them
    // before any Clear.
    std::vector<TCharCell> Cells;
    // The blocks look's picture: Grid().Columns x 2 * Grid().Rows pixels.
    TSystemSurface Blocks;
    // A sub-pixel look's picture, BlockColumns * Grid().Columns x BlockRows * Grid().Rows, and
    // the cells that show it, row-major.
    TSystemSurface SubPixels;
    std::vector<TBlockCell> BlockCells;
    std::string Title;

private:
    bool AcquireHandles();
    void SetWindowSize();
    void HideCursor();
    void Send(std::string_view bytes);
    void TakeScreen();
    // Asks the cell size, the synchronized mode and the status in one go and waits for the
    // status answer, which comes after the others, or QueryTimeoutMs; keys read meanwhile wait.
    void QueryTerminal();
    // Whether the previous frame's status request is still unanswered and not yet given up.
    bool AwaitingAnswer();
    // Writes the help line over the cells (or the sub-pixel looks' cells) while it shows,
    // keeping what it covers; PutBackCovered undoes it once the frame is encoded. The blocks
    // look sends pixels, not characters, and shows no help line.
    void CoverWithHelp();
    void PutBackCovered();
    // The cell's width and height in any unit: the options', the terminal's, or 1 : 2.
    void CellAspect(int32_t columns, int32_t rows, int32_t& width, int32_t& height);

    TScreenEncoder FEncoder;
    TInputDecoder FInput;
    bool Acquired = false;
    bool Queried = false;
    bool LookChanged = false;
    std::string_view HelpText;
    int64_t HelpUntil = 0;
    bool Covered = false;
    bool HelpSent = false;                // the last frame sent showed the help line
    std::vector<TCharCell> CoveredCells;  // one grid row, sized with the grid
    std::vector<TBlockCell> CoveredBlockCells;
    bool FSynchronized = false;
    bool AnswersStatus = false;
    bool Awaiting = false;
    int64_t AskedAt = 0;
    bool Held = false;  // the screen is the show's: taken and not given back
    bool TitleSent = false;
    TShowOptions FOptions;
    std::string FTitleSequence;
};
