// The picture on terminals of any size: the grid the console fits, the margin it paints, the
// notice on a tiny terminal, the blocks look, the cell aspect it asks for, the frames it holds
// back from a terminal that has not taken the last one, and the show end to end on a
// pseudo-terminal. What is sent is played through pyte, a real terminal emulator.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

#include "PtyShow.h"
#include "TestPaths.h"
#include "app/Consoles.h"
#include "app/Main.h"
#include "common/ShowStage.h"
#include "platform/Clocks.h"
#include "platform/Cp437.h"
#include "platform/TerminalSequences.h"
#include "scripts/DemoParts.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/Resampler.h"

namespace {

// One cell as read back from the emulator's text dump: a decimal character code, then the two
// colours as strings. A colour is either six hex digits or the word "default" for a cell whose
// colour was never set, so comparisons are made on text.
struct TShownCell {
    uint32_t Code;
    std::string Fg, Bg;
};

using TScreenCells = std::vector<std::vector<TShownCell>>;

// One line of text becomes one row, and the row's cells are read as triples of code, foreground
// and background separated by white space. An empty line still adds an empty row, which keeps row
// indices in step with line numbers.
TScreenCells ParseCells(const std::string& text)
{
    TScreenCells rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        rows.emplace_back();
        for (TShownCell c; words >> c.Code >> c.Fg >> c.Bg;)
            rows.back().push_back(c);
    }
    return rows;
}

// What a terminal of that size shows after the bytes.
TScreenCells Play(const std::string& bytes, int32_t columns, int32_t rows)
{
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's bytes.
    const std::string path = TempFile("fit-cells." + std::to_string(getpid()));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the emulator opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string text =
        PyteCheck("cells " + std::to_string(columns) + " " + std::to_string(rows) + " " + path);
    std::remove(path.c_str());
    return ParseCells(text);
}

// Formats a colour the way the emulator's dump spells it: lower case, six digits, alpha masked
// off. Eight bytes hold the digits and the terminating zero.
std::string Hex(uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06x", rgb & 0xFFFFFF);
    return text;
}

// The characters of a row, without the blanks at its end.
std::u32string RowText(const std::vector<TShownCell>& row)
{
    std::u32string text;
    for (const TShownCell& c : row)
        text.push_back(static_cast<char32_t>(c.Code));
    // For a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is
    // the empty string.
    return text.substr(0, text.find_last_not_of(U' ') + 1);
}

// Black has to be painted explicitly: a cell left untouched reports "default" as its background
// and does not pass as margin.
bool IsMargin(const TShownCell& c) { return c.Code == ' ' && c.Fg == "000000" && c.Bg == "000000"; }

// A console on an in-memory terminal, with a plain pointer kept to the terminal so that tests can
// resize it, script it and read its output after the console has taken ownership.
struct TFixture {
    TMemoryTerminal* Terminal;
    TConsole Console;

    explicit TFixture(const TShowOptions& options = {}, int32_t columns = 80, int32_t rows = 24)
        : TFixture(std::make_unique<TMemoryTerminal>(), options, columns, rows)
    {
    }
    // Terminal is declared before Console and so is initialised first; the other way round, t
    // would already be moved from when get() is called. The size is set before a test calls
    // Acquire, which is when the grid is first looked at.
    TFixture(std::unique_ptr<TMemoryTerminal> t, const TShowOptions& options, int32_t columns, int32_t rows)
        : Terminal(t.get()), Console(std::move(t))
    {
        Terminal->Columns = columns;
        Terminal->Rows = rows;
        Console.Configure(options);
    }
};

// Every cell inside the grid shows what `inside` says; every cell outside is the black margin.
template <typename Inside>
void ExpectScreen(const TScreenCells& screen, const TCellGrid& grid, Inside inside)
{
    for (int32_t y = 0; y < static_cast<int32_t>(screen.size()); ++y)
        for (int32_t x = 0; x < static_cast<int32_t>(screen[static_cast<size_t>(y)].size()); ++x) {
            const TShownCell& c = screen[static_cast<size_t>(y)][static_cast<size_t>(x)];
            // The grid's bounds are half open. For 77 columns at Left 1 on 80 columns, x from 1 to
            // 77 is inside, and 0, 78 and 79 are margin.
            const bool in =
                x >= grid.Left && x < grid.Left + grid.Columns && y >= grid.Top && y < grid.Top + grid.Rows;
            // The callback gets coordinates relative to the grid, so it can index the picture
            // directly. A failed ASSERT inside it leaves only the callback, while a failed margin
            // check ends the whole walk.
            if (in)
                inside(c, x - grid.Left, y - grid.Top);
            else
                ASSERT_TRUE(IsMargin(c)) << "margin cell " << x << "," << y;
        }
}

}  // namespace

// One console goes through all the sizes, so each step also has to get rid of what the previous
// size left behind.
TEST(Fit, CellsAreCentredOnABlackMarginThroughResizesAndTinyTerminalsGetTheNotice)
{
    TFixture f;
    std::mt19937 random(5);
    ASSERT_TRUE(f.Console.Acquire());
    // The expected grids keep 3.2 columns per row: 24 rows give 76.8, rounded to 77, with (80 -
    // 77) / 2 = 1 column on the left; 60 rows give 192; and 80 columns give 25 rows with (50 - 25)
    // / 2 = 12 above. The empty grid stands for a terminal too small for any picture.
    const struct {
        int32_t Columns, Rows;
        TCellGrid Grid;
    } sizes[] = {{80, 24, {77, 24, 1, 0}},
                 {160, 50, {160, 50, 0, 0}},
                 {12, 4, {}},
                 {200, 60, {192, 60, 4, 0}},
                 {80, 50, {80, 25, 0, 12}}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.Columns << " x " << size.Rows);
        f.Terminal->Resize(size.Columns, size.Rows);
        f.Console.Refit();
        EXPECT_EQ(f.Console.Grid(), size.Grid);
        for (TCharCell& cell : f.Console.Cells)
            cell = {static_cast<uint8_t>(random()), 0, static_cast<uint16_t>(random() & 0xFF)};
        // Output is dropped after the refit and played on a fresh emulator, so the flushes below
        // must by themselves paint the whole screen, margin or notice included.
        f.Terminal->Output.clear();
        f.Console.Flush();
        f.Console.Flush();  // an unchanged frame changes nothing
        const TScreenCells screen = Play(f.Terminal->Output, size.Columns, size.Rows);
        if (size.Grid.Empty()) {
            EXPECT_EQ(RowText(screen[0]), U"16\u00D75");
            continue;
        }
        ExpectScreen(screen, size.Grid, [&](const TShownCell& c, int32_t x, int32_t y) {
            // Cells are stored row by row with the grid's width as the row length, not the
            // terminal's.
            const TCharCell& cell = f.Console.Cells[static_cast<size_t>(y * size.Grid.Columns + x)];
            ASSERT_EQ(c.Code, static_cast<uint32_t>(Cp437ToUnicode[cell.Char])) << x << "," << y;
            // A blank's foreground and a full block's background do not show.
            if (cell.Char != 0 && cell.Char != 32 && cell.Char != 255) {
                ASSERT_EQ(c.Fg, Hex(ConsolePalette[cell.Attr & 15])) << x << "," << y;
            }
            // The attribute's low four bits index the foreground and the next four the background:
            // 0x1F is colour 15 on colour 1.
            if (cell.Char != 219) {
                ASSERT_EQ(c.Bg, Hex(ConsolePalette[cell.Attr >> 4 & 15])) << x << "," << y;
            }
        });
    }
}

// The three texts are 33, 15 and 4 characters long, and the sizes sit on both sides of each limit:
// 33 and 32 columns, 15 and 14, 4 and 3. Below 4 columns a single "!" remains. At 80 x 4 and 16 x
// 4 the width would do, and it is the missing fifth row that brings up the notice.
TEST(Fit, TooSmallNoticeIsTheLongestFormThatFitsAndNeverCutsAWord)
{
    const std::u32string full = U"terminal too small: 16 \u00D7 5 needed";
    const std::u32string shorter = U"too small: 16\u00D75";
    const struct {
        int32_t Columns, Rows;
        std::u32string Shown;
    } sizes[] = {{80, 4, full},        {33, 1, full},    {32, 4, shorter},
                 {16, 4, shorter},     {15, 1, shorter}, {14, 4, U"16\u00D75"},
                 {4, 2, U"16\u00D75"}, {3, 1, U"!"},     {1, 1, U"!"}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.Columns << " x " << size.Rows);
        TFixture f({}, size.Columns, size.Rows);
        ASSERT_TRUE(f.Console.Acquire());
        ASSERT_TRUE(f.Console.Grid().Empty());
        // Neither Refit nor Flush has been called, so the notice must already be sent by Acquire.
        EXPECT_EQ(RowText(Play(f.Terminal->Output, size.Columns, size.Rows)[0]), size.Shown);
    }
}

// In this look a cell carries two pixels, one above the other, so 50 rows show 100 pixel rows and
// the surface holds 160 * 100 = 16000 pixels.
TEST(Fit, BlocksShowBothPixelsOfEveryCellExactly)
{
    TShowOptions options;
    options.Look = TLook::Blocks;
    TFixture f(options, 160, 50);
    ASSERT_TRUE(f.Console.Acquire());
    f.Console.Refit();
    ASSERT_EQ(f.Console.Grid(), (TCellGrid{160, 50, 0, 0}));
    ASSERT_EQ(f.Console.Blocks.Height, 100);
    std::mt19937 random(9);
    std::string sent;
    // The last round's mask leaves one bit per colour channel, eight colours in all, so that equal
    // upper and lower pixels turn up often. The three frames go out as one stream, and only the
    // final screen is compared.
    for (int frame = 0; frame < 3; ++frame) {
        // Random pictures, then sparse changes in few colours: the damage map's path and equal halves.
        for (int i = 0; i < (frame == 0 ? 16000 : 300); ++i)
            f.Console.Blocks.Bits()[random() % 16000] =
                static_cast<TPixel>(random() & (frame == 2 ? 0xFF010101 : ~0u));
        f.Console.Flush();
    }
    const TScreenCells screen = Play(f.Terminal->Output, 160, 50);
    ExpectScreen(screen, f.Console.Grid(), [&](const TShownCell& c, int32_t x, int32_t y) {
        const std::string upper = Hex(f.Console.Blocks.GetPixel(x, 2 * y));
        const std::string lower = Hex(f.Console.Blocks.GetPixel(x, 2 * y + 1));
        // Equal halves are a blank on that colour.
        ASSERT_EQ(c.Code, upper == lower ? 0x20u : 0x2580u) << x << "," << y;
        // A blank's foreground cannot be seen, so with equal halves this compares the colour with
        // itself; otherwise the upper half block's foreground must be the upper pixel.
        ASSERT_EQ(upper == lower ? lower : c.Fg, upper) << x << "," << y;
        ASSERT_EQ(c.Bg, lower) << x << "," << y;
    });
}

// With cells w wide and h high the expected grid has 1.6 * h / w columns per row. A 6 x 13 cell
// would need 83 columns for 24 rows, more than 80, so the width decides and 80 columns give 23
// rows. For 640 x 312 pixels a cell is 640 / 80 = 8 by 312 / 24 = 13, giving 62 columns, where the
// 8 x 8 reply would have given 38.
TEST(Fit, CellAspectComesFromTheOptionThePixelSizeTheQueryOrOneToTwo)
{
    const struct {
        int32_t OptionWidth, OptionHeight;
        int32_t PixelWidth, PixelHeight;
        const char* Reply;
        TCellGrid Grid;
    } cases[] = {
        {0, 0, 0, 0, "", {77, 24, 1, 0}},                       // no answer: 1 : 2
        {0, 0, 0, 0, "\x1b[6;13;6t", {80, 23, 0, 0}},           // xterm's 6 x 13
        {0, 0, 0, 0, "junk\x1b[6;20;10t\x1b", {77, 24, 1, 0}},  // 1 : 2 amid other bytes
        {0, 0, 640, 312, "\x1b[6;8;8t", {62, 24, 9, 0}},        // 8 x 13 pixels per cell win
        {1, 1, 640, 384, "", {38, 24, 21, 0}},                  // the option wins
    };
    for (const auto& c : cases) {
        TShowOptions options;
        options.CellAspectWidth = c.OptionWidth;
        options.CellAspectHeight = c.OptionHeight;
        TFixture f(options);
        f.Terminal->PixelWidth = c.PixelWidth;
        f.Terminal->PixelHeight = c.PixelHeight;
        f.Terminal->Answers = {{std::string(Vt::QueryCellSize), c.Reply}};
        ASSERT_TRUE(f.Console.Acquire());
        EXPECT_EQ(f.Console.Grid(), c.Grid) << c.Reply;
        // Resizing to the same size and refitting must reuse the known aspect. The output is never
        // cleared here, so the count covers start-up and refit together.
        f.Terminal->Resize(80, 24);
        f.Console.Refit();
        size_t queries = 0;
        for (size_t at = f.Terminal->Output.find(Vt::QueryCellSize); at != std::string::npos;
             at = f.Terminal->Output.find(Vt::QueryCellSize, at + 1))
            ++queries;
        EXPECT_EQ(queries, 1u) << "asked once, at start-up";
    }
}

// Classic keeps 80 x 50 at the origin even though the terminal has 24 rows, and asks the terminal
// to resize its window instead. The fixed 40 x 20 grid is centred: (80 - 40) / 2 = 20 and (24 -
// 20) / 2 = 2.
TEST(Fit, ClassicAndFixedGridsAndTheWindowSizeRequestOnlyInClassic)
{
    TShowOptions classic;
    classic.Classic = true;
    TShowOptions fixed;
    fixed.GridColumns = 40;
    fixed.GridRows = 20;
    const struct {
        TShowOptions Options;
        TCellGrid Grid;
        bool AsksWindowSize;
    } cases[] = {
        {classic, {80, 50, 0, 0}, true}, {fixed, {40, 20, 20, 2}, false}, {{}, {77, 24, 1, 0}, false}};
    for (const auto& c : cases) {
        TFixture f(c.Options);
        ASSERT_TRUE(f.Console.Acquire());
        EXPECT_EQ(f.Console.Grid(), c.Grid);
        EXPECT_EQ(f.Terminal->Output.find("\x1b[8;50;80t") != std::string::npos, c.AsksWindowSize);
    }
}

// A held-back flush must not record the changed cell as shown. If it did, the next flush would
// find no difference and the 'A' would never reach the screen.
TEST(Fit, FrameIsHeldBackWhileTheTerminalHoldsThePreviousOneAndTheDamageMapStaysTrue)
{
    TFixture f;
    ASSERT_TRUE(f.Console.Acquire());
    f.Console.Clear();
    f.Console.Flush();
    f.Terminal->Pending = true;
    f.Console.Cells[0] = {'A', 0, 0x1F};
    const int32_t writes = f.Terminal->Writes;
    f.Console.Flush();
    EXPECT_EQ(f.Terminal->Writes, writes);
    f.Terminal->Pending = false;
    f.Console.Flush();
    const TScreenCells screen = Play(f.Terminal->Output, 80, 24);
    // The first cell of the grid lands in screen column 1, because 77 columns on 80 leave a margin
    // of one on the left.
    EXPECT_EQ(screen[0][1].Code, 'A');
    EXPECT_EQ(screen[0][1].Bg, "000080");
}

// The same xterm-256color is Pattern on its own but Blend once the third or fourth field is set,
// so the terminal type alone does not decide.
TEST(Fit, ShadeModelFromHowTheTerminalSaysWhoItIs)
{
    const struct {
        TTerminalIdentity Terminal;
        TShadeModel Model;
    } cases[] = {
        {{"xterm-256color", "", "", ""}, TShadeModel::Pattern},
        {{"rxvt-unicode-256color", "", "", ""}, TShadeModel::Pattern},
        {{"xterm-kitty", "", "", ""}, TShadeModel::Pattern},
        {{"xterm-256color", "", "7000", ""}, TShadeModel::Blend},   // VTE
        {{"xterm-256color", "", "", "12345"}, TShadeModel::Blend},  // alacritty
        {{"alacritty", "", "", ""}, TShadeModel::Blend},
        {{"tmux-256color", "", "6800", ""}, TShadeModel::Blend},  // tmux inside a VTE terminal
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectShadeModel(c.Terminal), c.Model) << c.Terminal.Term << " " << c.Terminal.VteVersion;
}

// A part that draws a fixed random picture.
class TNoise : public TDemoScript {
public:
    TNoise(TScriptObject* owner, const TSystemSurface& picture) : TDemoScript(owner), Picture(picture) {}
    void Render() override { RenderSurface->CopyFrom(Picture); }

private:
    // Held by reference, so the picture must outlive the script; the test declares it outside the
    // loop that builds and tears down each stage.
    const TSystemSurface& Picture;
};

// Runs one real frame per grid and compares the converter's surface with a picture scaled directly
// by the expected method.
TEST(Fit, DesignedGridKeepsTheExactBilinearCopyAndOthersAreResampled)
{
    TSystemSurface picture;
    picture.SetSize(RenderWidth, RenderHeight);
    std::mt19937 random(21);
    for (int32_t y = 0; y < RenderHeight; ++y)
        for (int32_t x = 0; x < RenderWidth; ++x)
            picture.ScanLine(y)[x] = static_cast<TPixel>(random()) | 0xFF000000u;
    const struct {
        int32_t Columns, Rows;
    } grids[] = {{80, 50}, {77, 24}, {192, 60}};
    for (const auto grid : grids) {
        TDrivenClock clock;
        TShowStage stage;
        stage.BindPhysics();
        TShowOptions options;
        options.GridColumns = grid.Columns;
        options.GridRows = grid.Rows;
        auto terminal = std::make_unique<TMemoryTerminal>();
        terminal->Columns = grid.Columns;
        terminal->Rows = grid.Rows;
        TConsole& console = stage.Bind(Console, std::make_unique<TConsole>(std::move(terminal)));
        console.Configure(options);
        TAsciiDevice& device = stage.Bind(AsciiDevice);
        TSystemSurfaces& surfaces = stage.Bind(Surfaces);
        TScriptObject& root = stage.Bind(ScriptRoot, std::make_unique<TScriptObject>(nullptr));
        TDemoMain& controller = stage.Bind(DemoMain, std::make_unique<TDemoMain>(clock, 0));
        stage.Set(ConverterSurface, device.Surface.get());
        const int32_t render = surfaces.AddNew(RenderWidth, RenderHeight);
        stage.Set(RenderSurfaceIndex, render);
        stage.Set(RenderSurface, surfaces.Item(render));
        NewScript<TNoise>(&root, picture)->SetTime(-1, 1000);
        console.Acquire();
        controller.DoFrame(*controller.Timer);

        TSystemSurface expected;
        // The converter's surface has a border one pixel wide around the grid, hence the two extra
        // columns and rows and the copy placed at 1, 1. The border is compared too, and must equal
        // that of a surface that has only been sized.
        expected.SetSize(grid.Columns + 2, grid.Rows + 2);
        if (grid.Columns == 80 && grid.Rows == 50)
            expected.StretchBilinear(picture, 1, 1, 80, 50, 0, 0, RenderWidth, RenderHeight);
        else
            TResampler().Resample(picture, expected, 1, 1, grid.Columns, grid.Rows);
        ASSERT_EQ(device.Surface->Width, expected.Width);
        ASSERT_EQ(device.Surface->Height, expected.Height);
        // Rows are compared one at a time through ScanLine, over the visible width only, so
        // nothing is assumed about how rows follow each other in memory.
        for (int32_t y = 0; y < expected.Height; ++y)
            ASSERT_EQ(std::memcmp(device.Surface->ScanLine(y), expected.ScanLine(y),
                                  sizeof(TPixel) * static_cast<size_t>(expected.Width)),
                      0)
                << grid.Columns << " x " << grid.Rows << " row " << y;
    }
}

// The show as built, on a pseudo-terminal; a build without an archive skips it.
TEST(Fit, ShowFillsA77By24BlockAtSixtyFramesAndRefitsThroughAResizeStorm)
{
    const std::string folder = EnvPath("TARVO_OUT");
    if (!std::filesystem::exists(folder + "/tarvo"))
        GTEST_SKIP() << "no archive built";
    TPtyShow show;
    ASSERT_TRUE(
        show.Start(folder + "/tarvo-demo", folder, 80, 24, {"SDL_AUDIODRIVER=dummy", "COLORTERM=truecolor"}));
    // The title with a frame rate shows that the loop is running; the further half second keeps
    // start-up output out of the count.
    ASSERT_TRUE(show.WaitFor("\x1b]2;Tarvo! by Ostrel Vessa - FPS: ", 20000));
    show.Pump(500);
    const size_t before = show.Output.size();
    show.Pump(2000);
    size_t frames = 0;
    // Each ESC 7 (save cursor) sent after the mark counts as one frame. The literal is split
    // because a hex escape takes every hex digit that follows, so "\x1b7" would be read as a
    // single, too large character. The search moves on by 2, the length of the sequence.
    for (size_t at = show.Output.find("\x1b"
                                      "7",
                                      before);
         at != std::string::npos; at = show.Output.find("\x1b"
                                                        "7",
                                                        at + 2))
        ++frames;
    // 120 frames in the 2 s at the cap; the lower bound leaves room for a machine busy with
    // other work and still catches a pacer that runs at half the rate.
    EXPECT_GE(frames, 100u);
    // The upper bound catches a show that runs past its cap.
    EXPECT_LE(frames, 130u);

    // The moving picture cannot be predicted, so inside the grid it is only checked that each cell
    // was given a background; the margin is still checked exactly.
    const auto painted = [](const TShownCell& c, int32_t x, int32_t y) {
        ASSERT_NE(c.Bg, "default") << x << "," << y;
    };
    ExpectScreen(ParseCells(show.Cells()), {77, 24, 1, 0}, painted);
    show.Resize(160, 50);
    show.Pump(1000);
    ExpectScreen(ParseCells(show.Cells()), {160, 50, 0, 0}, painted);
    // A resize storm, as dragging a window corner makes one: the last size is fitted and
    // nothing of the earlier ones is left.
    std::mt19937 random(11);
    for (int i = 0; i < 200; ++i) {
        // Sizes run from 10 x 3 to 209 x 72, so the storm also passes through terminals below 16 x
        // 5, where the notice replaces the picture. The short pump lets new sizes arrive while the
        // show is still busy with earlier ones.
        show.Resize(static_cast<int>(10 + random() % 200), static_cast<int>(3 + random() % 70));
        show.Pump(2);
    }
    // 30 rows give 96 columns with (100 - 96) / 2 = 2 on either side. Anything left from a wider
    // grid or from the notice would show up in those margin columns.
    show.Resize(100, 30);
    show.Pump(1000);
    ASSERT_TRUE(show.Running());
    ExpectScreen(ParseCells(show.Cells()), {96, 30, 2, 0}, painted);
    // A lone ESC is the key that ends the show, so the process must exit by itself within the
    // wait.
    show.Type("\x1b");
    int status = -1;
    EXPECT_TRUE(show.WaitExit(20000, status));
}
