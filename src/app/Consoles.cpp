#include "app/Consoles.h"

#include <algorithm>
#include <utility>

#include "app/GridFit.h"
#include "platform/Clocks.h"
#include "platform/ProgramPaths.h"
#include "platform/TerminalSequences.h"
#include "platform/Terminals.h"

namespace {

// The alternate screen keeps the user's screen (and cursor) while the show draws; the title is
// pushed onto the terminal's title stack.
constexpr std::string_view TakeScreenSequence = Vt::Join<Vt::AlternateScreen, Vt::PushTitle>;

// The status request goes last: its answer tells that the terminal has read the others.
constexpr std::string_view StartupQuery = Vt::Join<Vt::QueryCellSize, Vt::QuerySynchronized, Vt::QueryStatus>;
constexpr std::string_view SynchronizedEnd = Vt::Join<Vt::EndSynchronized, Vt::QueryStatus>;
constexpr uint16_t HelpAttr = 0x70;

// The grid's last row of cells, kept in covered, then the text centred over it.
template <typename Cell, typename MakeCell>
void CoverLastRow(std::vector<Cell>& cells, std::vector<Cell>& covered, std::string_view text, MakeCell make)
{
    const size_t columns = covered.size();
    Cell* row = cells.data() + cells.size() - columns;
    std::copy(row, row + columns, covered.begin());
    const size_t shown = std::min(text.size(), columns);
    Cell* at = row + (columns - shown) / 2;
    for (size_t i = 0; i < shown; ++i)
        at[i] = make(text[i]);
}

template <typename Cell>
void PutBackLastRow(std::vector<Cell>& cells, const std::vector<Cell>& covered)
{
    std::copy(covered.begin(), covered.end(), cells.end() - static_cast<std::ptrdiff_t>(covered.size()));
}

// The longest notice that fits on `columns` columns.
std::string_view TooSmallNoticeFor(int32_t columns)
{
    for (const std::string_view notice : TConsole::TooSmallNotices) {
        // One column a character: UTF-8's continuation bytes take none.
        const auto width = std::count_if(notice.begin(), notice.end(),
                                         [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; });
        if (width <= columns)
            return notice;
    }
    return TConsole::TooSmallNotices.back();
}

}  // namespace

TShadeModel DetectShadeModel(const TTerminalIdentity& terminal)
{
    const bool blends = !terminal.VteVersion.empty() || !terminal.AlacrittyWindowId.empty() ||
                        terminal.Term.starts_with("alacritty") || terminal.TermProgram == "alacritty";
    return blends ? TShadeModel::Blend : TShadeModel::Pattern;
}

TLook ChooseLook(TLook asked, const TTerminalIdentity& terminal, TColourSupport colours)
{
    if (colours.EightBackgrounds && asked == TLook::Auto)
        return TLook::Blocks;
    if (asked != TLook::Auto)
        return asked;
    const bool sextants = terminal.Term == "xterm-kitty" || !terminal.VteVersion.empty();
    return sextants ? TLook::Sextants : TLook::Quadrants;
}

TConsole::TConsole() : TConsole(MakeSystemTerminal()) {}

TConsole::TConsole(std::unique_ptr<TTerminalDevice> device) : OutputHandle(std::move(device))
{
    FTitleSequence.reserve(256);
}

TConsole::~TConsole() { Release(); }

bool TConsole::AcquireHandles()
{
    OutputHandle->PreferCells(FOptions.Classic);
    return OutputHandle->Open();
}

bool TConsole::Acquire()
{
    if (!AcquireHandles() || !OutputHandle->WaitForForeground()) {
        OutputHandle->Close();
        return false;
    }
    Acquired = true;
    if (OutputHandle->ShowsCells()) {
        // A device of cells shows the designed picture only: the blocks look needs colours
        // that only sequences carry. It keeps the user's screen itself.
        FOptions.Classic = true;
        FOptions.Look = TLook::Table;
        Held = true;
    } else {
        TakeScreen();
    }
    // Only the designed geometry asks the window for its size; a fitted picture takes the
    // window as the user made it.
    if (FOptions.Classic)
        SetWindowSize();
    OutputHandle->SetRawInput(true);
    QueryTerminal();
    // Screens are shared and recorded: the title names the program, not where it is installed.
    SetTitle(ProgramName());
    Flush();
    return true;
}

bool TConsole::Release()
{
    if (!Acquired)
        return true;
    Held = false;
    const bool restored = OutputHandle->GiveBack();
    OutputHandle->Close();
    Acquired = false;
    return restored;
}

void TConsole::Suspend()
{
    if (Held) {
        Held = false;
        OutputHandle->GiveBack();
    }
}

bool TConsole::Resume()
{
    if (!Acquired || !OutputHandle->WaitForForeground())
        return false;
    if (Held)
        HideCursor();
    else
        TakeScreen();
    OutputHandle->SetRawInput(true);
    TitleSent = false;
    SetTitle(Title);
    // An answer due before the stop may never come: whoever had the terminal may have read it.
    Awaiting = false;
    FEncoder.Invalidate();
    Flush();
    return true;
}

// The way back is registered first: a signal between the two must still find it.
void TConsole::TakeScreen()
{
    OutputHandle->SetRestoreSequence(Vt::GiveBack);
    Held = true;
    Send(TakeScreenSequence);
    HideCursor();
}

void TConsole::QueryTerminal()
{
    if (Queried)
        return;
    Queried = true;
    Send(StartupQuery);
    const int64_t end = MonotonicNow() + int64_t{QueryTimeoutMs} * 1'000'000;
    for (int64_t now = MonotonicNow(); now < end; now = MonotonicNow()) {
        const int64_t leftMs = (end - now + 999'999) / 1'000'000;
        if (!OutputHandle->WaitForInput(static_cast<int32_t>(leftMs)))
            break;
        ReadInput();
        if (FInput.TakeStatusReports() > 0) {
            AnswersStatus = true;
            break;
        }
    }
    const int32_t mode = FInput.SynchronizedMode();
    FSynchronized = mode == 1 || mode == 2;
    FEncoder.SetFrameEnds(FSynchronized ? Vt::BeginSynchronized : std::string_view{},
                          FSynchronized ? (AnswersStatus ? SynchronizedEnd : Vt::EndSynchronized)
                                        : (AnswersStatus ? Vt::QueryStatus : std::string_view{}));
}

void TConsole::SetWindowSize()
{
    // xterm's window operation; a terminal that cannot resize ignores it and is clipped.
    Send(Vt::ClassicWindowSize);
}

void TConsole::HideCursor() { Send(Vt::HideCursor); }

void TConsole::SetTitle(const std::string& text)
{
    if (TitleSent && text == Title)
        return;
    Title = text;
    // A terminal that has not taken the last frame gets the title later, as it gets the
    // picture: a write now would hold the show up (after Ctrl-S, for as long as it lasts).
    TitleSent = false;
    if (!Acquired || OutputHandle->OutputPending())
        return;
    const bool cells = OutputHandle->ShowsCells();
    FTitleSequence.assign(cells ? std::string_view() : Vt::TitleStart);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        FTitleSequence.push_back(b < 0x20 || b == 0x7F ? '?' : c);
    }
    if (cells) {
        OutputHandle->ShowTitle(FTitleSequence);
    } else {
        FTitleSequence.append(Vt::TitleEnd);
        Send(FTitleSequence);
    }
    TitleSent = true;
}

void TConsole::Configure(const TShowOptions& options)
{
    FOptions = options;
    FEncoder.SetColours(options.Colours.value_or(TColourSupport{TColourDepth::Direct, false}));
}

void TConsole::CellAspect(int32_t columns, int32_t rows, int32_t& width, int32_t& height)
{
    width = FOptions.CellAspectWidth;
    height = FOptions.CellAspectHeight;
    if (width > 0 && height > 0)
        return;
    // The pixel size follows the font as the user changes it; the query's answer does not.
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    if (OutputHandle->GetPixelSize(pixelWidth, pixelHeight)) {
        width = pixelWidth * rows;
        height = pixelHeight * columns;
        return;
    }
    if (!FInput.CellSize(width, height)) {
        width = 1;
        height = 2;
    }
}

bool TConsole::Refit()
{
    if (!Acquired)
        return false;
    // The resize is taken first: it is reported once.
    const bool resized = OutputHandle->TakeResize();
    if (!resized && !std::exchange(LookChanged, false))
        return false;
    int32_t columns = ConsoleWidth;
    int32_t rows = ConsoleHeight;
    OutputHandle->GetSize(columns, rows);
    FEncoder.SetTerminalSize(columns, rows);
    columns = FEncoder.Columns();
    rows = FEncoder.Rows();
    // Only a grid of the picture's shape asks the terminal for its cells' shape.
    int32_t cellWidth = 1;
    int32_t cellHeight = 2;
    if (FitNeedsCellShape(FOptions))
        CellAspect(columns, rows, cellWidth, cellHeight);
    FEncoder.SetGrid(FitGrid(FOptions, columns, rows, cellWidth, cellHeight));
    const TCellGrid& fitted = FEncoder.Grid();
    Cells.assign(static_cast<size_t>(fitted.CellCount()), TCharCell{});
    CoveredCells.resize(static_cast<size_t>(fitted.Columns));
    CoveredBlockCells.resize(static_cast<size_t>(fitted.Columns));
    if (FOptions.Look == TLook::Blocks)
        Blocks.SetSize(fitted.Columns, 2 * fitted.Rows);
    if (IsBlockLook(FOptions.Look)) {
        SubPixels.SetSize(BlockColumns * fitted.Columns, BlockRows(BlockLookOf(FOptions.Look)) * fitted.Rows);
        BlockCells.assign(static_cast<size_t>(fitted.CellCount()), TBlockCell{});
    }
    return true;
}

bool TConsole::Cropped() const
{
    const TCellGrid& grid = Grid();
    return !grid.Empty() &&
           (grid.Left + grid.Columns > FEncoder.Columns() || grid.Top + grid.Rows > FEncoder.Rows());
}

void TConsole::Clear()
{
    for (TCharCell& cell : Cells) {
        cell.Char = BlankChar;
        cell.Attr = BlankAttr;
    }
    if (FOptions.Look == TLook::Blocks)
        Blocks.Clear(0);
    if (IsBlockLook(FOptions.Look)) {
        SubPixels.Clear(0);
        std::fill(BlockCells.begin(), BlockCells.end(), TBlockCell{});
    }
}

void TConsole::Flush()
{
    if (!Acquired || !Held)
        return;
    // A size change since the frame was drawn: the cells no longer fit, so the refitted grid
    // is sent blank and the next frame draws on it.
    Refit();
    // One frame on its way at most: a frame that would queue behind it is not sent, and the
    // damage map keeps what the terminal was last sent.
    if (AwaitingAnswer() || OutputHandle->OutputPending())
        return;
    HelpSent = MonotonicNow() < HelpUntil;
    if (OutputHandle->ShowsCells()) {
        CoverWithHelp();
        OutputHandle->WriteCells(Cells.data(), Grid().Columns, Grid().Rows);
        PutBackCovered();
        return;
    }
    std::string_view frame;
    if (Grid().Empty())
        frame = FEncoder.EncodeNotice(TooSmallNoticeFor(FEncoder.Columns()));
    else if (FOptions.Look == TLook::Blocks)
        frame = FEncoder.EncodeBlocks(Blocks.Bits());
    else {
        CoverWithHelp();
        frame = IsBlockLook(FOptions.Look) ? FEncoder.EncodeCells(BlockCells.data())
                                           : FEncoder.Encode(Cells.data());
        PutBackCovered();
    }
    if (frame.empty())
        return;
    if (!OutputHandle->Write(frame.data(), frame.size())) {
        FEncoder.Invalidate();
        return;
    }
    Awaiting = AnswersStatus;
    AskedAt = MonotonicNow();
}

void TConsole::ShowHelpLine(std::string_view text, int64_t until)
{
    HelpText = text;
    HelpUntil = until;
}

bool TConsole::HelpChanged() const { return (MonotonicNow() < HelpUntil) != HelpSent; }

void TConsole::CoverWithHelp()
{
    const TCellGrid& grid = Grid();
    if (!HelpSent || HelpText.empty() || grid.Rows == 0)
        return;
    // Black on light grey, centred, cut to the grid's width.
    if (IsBlockLook(FOptions.Look))
        CoverLastRow(BlockCells, CoveredBlockCells, HelpText, [](char c) {
            return TBlockCell{static_cast<char32_t>(c), 0xFF000000 | ConsolePalette[0],
                              0xFF000000 | ConsolePalette[7]};
        });
    else
        CoverLastRow(Cells, CoveredCells, HelpText, [](char c) {
            return TCharCell{static_cast<uint8_t>(c), 0, HelpAttr};
        });
    Covered = true;
}

void TConsole::PutBackCovered()
{
    if (!Covered)
        return;
    Covered = false;
    if (IsBlockLook(FOptions.Look))
        PutBackLastRow(BlockCells, CoveredBlockCells);
    else
        PutBackLastRow(Cells, CoveredCells);
}

bool TConsole::AwaitingAnswer()
{
    if (!Awaiting)
        return false;
    ReadInput();
    if (FInput.TakeStatusReports() > 0 || MonotonicNow() - AskedAt >= StatusTimeoutNs)
        Awaiting = false;
    return Awaiting;
}

void TConsole::SetLook(TLook look)
{
    // A device of cells shows the table look only.
    if (look == FOptions.Look || (Acquired && OutputHandle->ShowsCells()))
        return;
    FOptions.Look = look;
    // The grid and the buffers are made anew for the look on the next frame.
    LookChanged = true;
}

void TConsole::ReadInput()
{
    // Keys typed while the screen is given back are the shell's, and reading them from the
    // background would stop the show.
    if (!Acquired || !Held)
        return;
    uint8_t bytes[256];
    const int64_t now = MonotonicNow();
    for (size_t n = OutputHandle->ReadInput(bytes, sizeof bytes); n > 0;
         n = OutputHandle->ReadInput(bytes, sizeof bytes))
        FInput.Feed(bytes, n, now);
    FInput.Idle(now);
}

void TConsole::Send(std::string_view bytes)
{
    if (Acquired && Held && !OutputHandle->ShowsCells())
        OutputHandle->Write(bytes.data(), bytes.size());
}
