// TConsole over an in-memory terminal; what it sends is played through pyte, a real terminal
// emulator, which must end up showing exactly the cells, characters and colours.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "TestPaths.h"
#include "app/Consoles.h"
#include "app/GridFit.h"
#include "platform/TerminalSequences.h"
#include "surfaces/CellBlitters.h"

using testing::EndsWith;
using testing::StartsWith;

namespace {

// The designed 80 x 50 in the top-left corner, which these tests clip and resize.
TShowOptions Classic()
{
    TShowOptions options;
    options.Classic = true;
    return options;
}

struct TFixture {
    TMemoryTerminal* Terminal;
    TConsole Console;

    TFixture() : TFixture(std::make_unique<TMemoryTerminal>()) {}
    explicit TFixture(std::unique_ptr<TMemoryTerminal> t) : Terminal(t.get()), Console(std::move(t))
    {
        Console.Configure(Classic());
    }

    // The bytes sent since the previous call.
    std::string Sent()
    {
        std::string bytes = Terminal->Output.substr(Taken);
        Taken = Terminal->Output.size();
        return bytes;
    }
    size_t Taken = 0;
};

// A record file for pyte_check.py: resizes, output to feed, and cell buffers to compare.
class TRecording {
public:
    void Resize(int32_t columns, int32_t rows)
    {
        Data += "S " + std::to_string(columns) + " " + std::to_string(rows) + "\n";
    }
    void Feed(const std::string& bytes) { Data += "F " + std::to_string(bytes.size()) + "\n" + bytes; }
    void Expect(const std::vector<TCharCell>& cells)
    {
        Data += "C\n";
        Data.append(reinterpret_cast<const char*>(cells.data()), cells.size() * sizeof(TCharCell));
    }
    std::string Check(const std::string& name) const
    {
        const std::string path = TempFile(name + "." + std::to_string(getpid()));
        std::ofstream(path, std::ios::binary) << Data;
        const std::string result = PyteCheck("frames " + path);
        std::remove(path.c_str());
        return result;
    }

private:
    std::string Data;
};

void Randomize(std::vector<TCharCell>& cells, std::mt19937& random, int changes)
{
    for (int i = 0; i < changes; ++i) {
        TCharCell& cell = cells[random() % cells.size()];
        cell.Char = static_cast<uint8_t>(random());
        cell.Attr = static_cast<uint16_t>(random() & 0xFF);
    }
}

// Lends a terminal that the test keeps, so it can be looked at after the console is gone.
class TBorrowedTerminal final : public TTerminalDevice {
public:
    explicit TBorrowedTerminal(TMemoryTerminal& terminal) : T(terminal) {}
    bool Open() override { return T.Open(); }
    void Close() override { T.Close(); }
    bool Write(const char* data, size_t size) override { return T.Write(data, size); }
    bool GetSize(int32_t& columns, int32_t& rows) override { return T.GetSize(columns, rows); }
    bool TakeResize() override { return T.TakeResize(); }
    void SetRawInput(bool raw) override { T.SetRawInput(raw); }
    size_t ReadInput(uint8_t* buffer, size_t capacity) override { return T.ReadInput(buffer, capacity); }
    bool Gone() const override { return T.Gone(); }
    void SetRestoreSequence(std::string_view bytes) override { T.SetRestoreSequence(bytes); }
    bool GiveBack() override { return T.GiveBack(); }

private:
    TMemoryTerminal& T;
};

// What the terminal showed before the show: a prompt with the command, and a title.
const std::string UserScreen = "\x1b]2;user title\a$ tarvo-demo\r\n";

// The bytes played through pyte: the title, which screen, the cursor, then the rows.
std::string Played(const std::string& bytes, bool titleStack = true)
{
    const std::string path = TempFile("console-state." + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string state = PyteCheck("state 80 50 " + path + (titleStack ? "" : " nostack"));
    std::remove(path.c_str());
    return state;
}

}  // namespace

TEST(Console, TerminalEmulatorShowsExactlyTheCellsThroughResizesAndClipping)
{
    TFixture f;
    TRecording rec;
    std::mt19937 random(1234);

    ASSERT_TRUE(f.Console.Acquire());
    rec.Feed(f.Sent());
    rec.Expect(f.Console.Cells);  // zero-filled: blanks, black on black

    // Sparse, dense and full changes; then a smaller terminal, a larger one, and back.
    const struct {
        int32_t Columns, Rows;
    } sizes[] = {{80, 50}, {61, 37}, {80, 50}, {97, 58}, {80, 50}, {79, 50}, {80, 49}};
    for (const auto size : sizes) {
        if (size.Columns != f.Terminal->Columns || size.Rows != f.Terminal->Rows) {
            f.Terminal->Resize(size.Columns, size.Rows);
            rec.Resize(size.Columns, size.Rows);
        }
        for (const int changes : {1, 3, 40, 700, 4000, 0, 20000}) {
            Randomize(f.Console.Cells, random, changes);
            f.Console.Flush();
            rec.Feed(f.Sent());
            rec.Expect(f.Console.Cells);
        }
    }
    // Runs of equal colours, as a picture has them, take the short paths between cells.
    for (int frame = 0; frame < 6; ++frame) {
        for (int i = 0; i < ConsoleCellCount; ++i) {
            TCharCell& cell = f.Console.Cells[static_cast<size_t>(i)];
            cell.Char = static_cast<uint8_t>(0xB0 + (i / 7 + frame) % 4);
            cell.Attr = static_cast<uint16_t>((i / 13 + frame) % 3 == 0 ? 0x1E : 0x4F);
        }
        f.Console.Flush();
        rec.Feed(f.Sent());
        rec.Expect(f.Console.Cells);
    }
    f.Console.Clear();
    f.Console.Flush();
    rec.Feed(f.Sent());
    rec.Expect(f.Console.Cells);

    EXPECT_EQ(rec.Check("console-frames"), "OK 57\n");
}

TEST(Console, ChooseLookTakesWhatTheTerminalDrawsAndGivesTheLinuxConsoleBlocksForAuto)
{
    const TColourSupport direct{TColourDepth::Direct, false}, console{TColourDepth::Colours16, true};
    const struct {
        TLook Asked;
        TTerminalIdentity Terminal;
        TColourSupport Colours;
        TLook Shown;
    } cases[] = {
        {TLook::Auto, {"xterm-kitty", "", "", ""}, direct, TLook::Sextants},
        {TLook::Auto, {"xterm-256color", "", "7006", ""}, direct, TLook::Sextants},
        {TLook::Auto, {"xterm", "", "", ""}, direct, TLook::Quadrants},
        {TLook::Auto, {"alacritty", "", "", "1"}, direct, TLook::Quadrants},
        {TLook::Auto, {"linux", "", "", ""}, console, TLook::Blocks},
        {TLook::Table, {"linux", "", "", ""}, console, TLook::Table},
        {TLook::Octants, {"linux", "", "", ""}, console, TLook::Octants},
        {TLook::Table, {"xterm-kitty", "", "", ""}, direct, TLook::Table},
        {TLook::Octants, {"xterm", "", "", ""}, direct, TLook::Octants},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseLook(c.Asked, c.Terminal, c.Colours), c.Shown) << c.Terminal.Term;
}

// pyte, a second emulator beside libvterm, reads the sub-pixel looks' cells back as the
// sub-pixels the console drew them from: the patterns, the two colours, the 4-byte octants.
TEST(Console, PyteShowsTheSubPixelLooksCellsAsTheirSubPixels)
{
    std::mt19937 random(99);
    for (const TLook look : {TLook::Quadrants, TLook::Sextants, TLook::Octants}) {
        SCOPED_TRACE(static_cast<int>(look));
        auto terminal = std::make_unique<TMemoryTerminal>();
        terminal->Columns = 40;
        terminal->Rows = 12;
        TMemoryTerminal& output = *terminal;
        TConsole console(std::move(terminal));
        TShowOptions options;
        options.GridColumns = 40;
        options.GridRows = 12;
        options.Look = look;
        console.Configure(options);
        ASSERT_TRUE(console.Acquire());
        // Two frames: the second goes through the damage map.
        for (int frame = 0; frame < 2; ++frame) {
            for (int32_t i = 0; i < console.SubPixels.Width * console.SubPixels.Height; ++i)
                if (frame == 0 || random() % 4 == 0)
                    console.SubPixels.Bits()[i] =
                        random() % 3 == 0 ? 0x204060 : static_cast<uint32_t>(random());
            BlitCells(BlockLookOf(look), console.SubPixels, 40, 12, console.BlockCells);
            console.Flush();
        }
        const std::string bytes = TempFile("pyte-blocks." + std::to_string(getpid()));
        std::ofstream(bytes, std::ios::binary) << output.Output;
        std::istringstream shown(PyteCheck("cells 40 12 " + bytes));
        std::remove(bytes.c_str());
        TSystemSurface meant;
        DrawBlockCells(BlockLookOf(look), console.BlockCells, 40, 12, meant);
        const int32_t rows = BlockRows(BlockLookOf(look));
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                uint32_t code = 0;
                std::string fg, bg;
                ASSERT_TRUE(shown >> code >> fg >> bg) << "cell " << x << "," << y;
                const int32_t pattern = PatternOf(BlockLookOf(look), code);
                ASSERT_GE(pattern, 0) << "U+" << std::hex << code;
                for (int32_t sy = 0; sy < rows; ++sy)
                    for (int32_t sx = 0; sx < BlockColumns; ++sx) {
                        const bool ink = (pattern >> (BlockColumns * sy + sx) & 1) != 0;
                        const uint32_t want = meant.ScanLine(y * rows + sy)[x * BlockColumns + sx] & 0xFFFFFF;
                        ASSERT_EQ(std::stoul(ink ? fg : bg, nullptr, 16), want)
                            << "cell " << x << "," << y << " sub-pixel " << sx << "," << sy;
                    }
            }
    }
}

TEST(Console, EachFlushIsOneWriteAndAnUnchangedFrameOnlySavesAndRestoresTheCursor)
{
    TFixture f;
    ASSERT_TRUE(f.Console.Acquire());
    f.Console.Clear();
    f.Console.Flush();
    const int32_t writes = f.Terminal->Writes;
    f.Sent();
    f.Console.Flush();
    EXPECT_EQ(f.Terminal->Writes, writes + 1);
    EXPECT_EQ(f.Sent(), "\x1b"
                        "7"
                        "\x1b"
                        "8");

    // The attribute's high byte does not show, so changing it sends nothing either.
    f.Console.Cells[5].Attr |= 0x8000;
    f.Console.Flush();
    EXPECT_EQ(f.Sent(), "\x1b"
                        "7"
                        "\x1b"
                        "8");
}

TEST(Console, TitleIsSentOnlyWhenItChangesAndCannotCarryControlCharacters)
{
    TFixture f;
    f.Console.SetTitle("early");  // not acquired: stored, nothing sent
    EXPECT_EQ(f.Terminal->Output, "");
    ASSERT_TRUE(f.Console.Acquire());
    f.Sent();
    f.Console.SetTitle("Tarvo! by Ostrel Vessa - FPS: 12");
    EXPECT_EQ(f.Sent(), "\x1b]2;Tarvo! by Ostrel Vessa - FPS: 12\a");
    f.Console.SetTitle("Tarvo! by Ostrel Vessa - FPS: 12");
    EXPECT_EQ(f.Sent(), "");
    f.Console.SetTitle("a\x1b]2;b\a\x7f");
    EXPECT_EQ(f.Sent(), "\x1b]2;a?]2;b??\a");
    EXPECT_EQ(f.Console.Title, "a\x1b]2;b\a\x7f");
    f.Console.SetTitle("");
    EXPECT_EQ(f.Sent(), "\x1b]2;\a");
    // Held back while the terminal has not taken the last frame, then sent with the next call.
    f.Terminal->Pending = true;
    f.Console.SetTitle("late");
    EXPECT_EQ(f.Sent(), "");
    f.Terminal->Pending = false;
    f.Console.SetTitle("late");
    EXPECT_EQ(f.Sent(), "\x1b]2;late\a");
}

// A device of cells (a Windows console's screen buffer) gets the designed picture whatever the
// options asked: the 80 x 50 cells of the table look as they are, the title as text, and not
// one byte of sequences.
TEST(Console, DeviceOfCellsIsGivenTheDesignedCellsAndTheTitleAndNoSequences)
{
    for (const bool classic : {true, false}) {
        auto terminal = std::make_unique<TMemoryTerminal>();
        terminal->Cells = true;
        terminal->Columns = 120;
        terminal->Rows = 60;
        TMemoryTerminal& device = *terminal;
        TConsole console(std::move(terminal));
        TShowOptions options;
        options.Classic = classic;
        options.Look = classic ? TLook::Table : TLook::Blocks;
        console.Configure(options);
        ASSERT_TRUE(console.Acquire());
        EXPECT_EQ(device.CellsPreferred, classic);
        EXPECT_EQ(console.Look(), TLook::Table);
        ASSERT_EQ(console.Cells.size(), size_t{ConsoleCellCount});
        for (size_t i = 0; i < console.Cells.size(); ++i)
            console.Cells[i] = TCharCell{static_cast<uint8_t>(i * 7), 0, static_cast<uint16_t>(i % 256)};
        console.SetLook(TLook::Blocks);
        EXPECT_EQ(console.Look(), TLook::Table);
        console.Flush();
        console.SetTitle("Tarvo!\x1b]2;x\a");
        console.Release();
        EXPECT_EQ(device.Output, "");
        EXPECT_EQ(device.ShownColumns, ConsoleWidth);
        ASSERT_EQ(device.ShownCells.size(), console.Cells.size());
        EXPECT_TRUE(std::equal(
            device.ShownCells.begin(), device.ShownCells.end(), console.Cells.begin(),
            [](const TCharCell& a, const TCharCell& b) { return a.Char == b.Char && a.Attr == b.Attr; }));
        EXPECT_EQ(device.ShownTitle, "Tarvo!?]2;x?");
    }
}

TEST(Console, TerminalIsTakenOverByAcquireAndPutBackOnDestruction)
{
    TMemoryTerminal terminal;  // outlives the console, to look at afterwards
    terminal.Output = UserScreen;
    {
        TConsole console(std::make_unique<TBorrowedTerminal>(terminal));
        console.Configure(Classic());
        ASSERT_TRUE(console.Acquire());
        EXPECT_TRUE(terminal.Raw);
        for (const char* sequence : {"\x1b[?1049h", "\x1b[?25l", "\x1b[8;50;80t", "\x1b[2J", "\x1b[22;2t"})
            EXPECT_NE(terminal.Output.find(sequence), std::string::npos) << sequence + 1;
        // The window title is the program's name until the show sets its own, never the folder
        // it runs from: screens are shared and recorded.
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self);
        ASSERT_GT(n, 0);
        const std::string path(self, static_cast<size_t>(n));
        EXPECT_EQ(console.Title, path.substr(path.rfind('/') + 1));
        EXPECT_EQ(terminal.Output.find(path.substr(0, path.rfind('/'))), std::string::npos);
        EXPECT_THAT(Played(terminal.Output), StartsWith(console.Title + "\nalternate\ncursor hidden\n"));
        // The signal handlers' copy of what gives the screen back.
        EXPECT_EQ(terminal.RestoreSequence,
                  "\x18\x1b\\\x1b[?2026l\x1b[?1049l\x1b[0m\x1b[?25h\x1b]2;\a\x1b[23;2t");
    }
    EXPECT_FALSE(terminal.Raw);
    EXPECT_FALSE(terminal.Opened);
    // The user's screen, cursor and title are back; without a title stack the title is empty.
    EXPECT_THAT(Played(terminal.Output), StartsWith("user title\nmain\ncursor shown\n$ tarvo-demo\n"));
    EXPECT_THAT(Played(terminal.Output, false), StartsWith("\nmain\ncursor shown\n$ tarvo-demo\n"));
}

TEST(Console, SuspendGivesTheTerminalBackAndResumeTakesItAgainAndRepaintsWhole)
{
    TFixture f;
    f.Terminal->Output = UserScreen;
    ASSERT_TRUE(f.Console.Acquire());
    f.Console.SetTitle("Tarvo! by Ostrel Vessa");
    for (size_t i = 0; i < f.Console.Cells.size(); ++i)
        f.Console.Cells[i] = TCharCell{static_cast<uint8_t>('a' + i % 26), 0, 0x1E};
    f.Console.Flush();

    f.Console.Suspend();
    EXPECT_FALSE(f.Terminal->Raw);
    EXPECT_THAT(Played(f.Terminal->Output), StartsWith("user title\nmain\ncursor shown\n$ tarvo-demo\n"));
    f.Console.Suspend();  // once given back, nothing more is sent
    const size_t suspended = f.Terminal->Output.size();
    f.Console.Suspend();
    EXPECT_EQ(f.Terminal->Output.size(), suspended);

    f.Terminal->Output += "[1]+  Stopped\r\n";  // what the shell prints meanwhile
    f.Console.Resume();
    EXPECT_TRUE(f.Terminal->Raw);
    const std::string state = Played(f.Terminal->Output);
    EXPECT_THAT(state, StartsWith("Tarvo! by Ostrel Vessa\nalternate\ncursor hidden\nabcdefghij"));
    EXPECT_NE(f.Terminal->Output.find("\x1b[2J", suspended), std::string::npos) << "not repainted whole";
    EXPECT_FALSE(f.Terminal->RestoreSequence.empty());

    // A continue after someone else's stop finds the screen still the show's: it is only
    // repainted, not taken a second time (that would save the cursor again).
    const size_t before = f.Terminal->Output.size();
    f.Console.Resume();
    EXPECT_EQ(f.Terminal->Output.find("\x1b[?1049h", before), std::string::npos);
    EXPECT_NE(f.Terminal->Output.find("\x1b[2J", before), std::string::npos);
}

TEST(Console, WithoutATerminalAcquireFailsAndNothingIsEverSent)
{
    auto owned = std::make_unique<TMemoryTerminal>();
    owned->Available = false;
    TFixture f(std::move(owned));
    EXPECT_FALSE(f.Console.Acquire());
    f.Console.Flush();
    f.Console.SetTitle("t");
    f.Terminal->Input = "q";
    f.Console.ReadInput();
    TKeyPress key;
    EXPECT_FALSE(f.Console.NextKey(key));
    EXPECT_EQ(f.Terminal->Writes, 0);
}

TEST(Console, GoneTerminalIsReportedAndRepaintedWholeIfItComesBack)
{
    TFixture f;
    ASSERT_TRUE(f.Console.Acquire());
    f.Terminal->Lost = true;
    f.Console.Cells[0].Char = 'A';
    f.Console.Flush();
    EXPECT_TRUE(f.Console.Gone());
    f.Terminal->Lost = false;
    f.Sent();
    f.Console.Flush();
    EXPECT_NE(f.Sent().find("\x1b[2J"), std::string::npos);
}

TEST(Console, TheStartupQueryLearnsTheTerminalInOneWaitAndKeepsTheKeysTypedMeanwhile)
{
    const struct {
        const char* Name;
        const char* ModeAnswer;
        const char* StatusAnswer;
        bool Synchronized, FlowControlled;
    } cases[] = {
        {"knows the mode, answers", "\x1b[?2026;2$y", "\x1b[0n", true, true},
        {"mode set already", "\x1b[?2026;1$y", "\x1b[0n", true, true},
        {"mode not recognised", "\x1b[?2026;0$y", "\x1b[0n", false, true},
        {"permanently reset", "\x1b[?2026;4$y", "\x1b[0n", false, true},
        {"answers nothing", "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture f;
        f.Terminal->Answers = {{std::string(Vt::QuerySynchronized), c.ModeAnswer},
                               {std::string(Vt::QueryStatus), c.StatusAnswer}};
        // q, then Escape, pressed before the terminal answered: both kept, in order.
        f.Terminal->Input = "q\x1b";
        ASSERT_TRUE(f.Console.Acquire());
        EXPECT_EQ(f.Console.Synchronized(), c.Synchronized);
        EXPECT_EQ(f.Console.FlowControlled(), c.FlowControlled);
        std::this_thread::sleep_for(std::chrono::nanoseconds(TInputDecoder::LoneEscapeNs));
        f.Console.ReadInput();
        TKeyPress key;
        ASSERT_TRUE(f.Console.NextKey(key));
        EXPECT_EQ(key.Char, 'q');
        ASSERT_TRUE(f.Console.NextKey(key));
        EXPECT_EQ(key.Key, TKey::Escape);
        EXPECT_FALSE(f.Console.NextKey(key)) << "the answers are no keys";
    }
}

TEST(Console, EveryFrameIsOneSynchronizedUpdateAndWaitsForTheAnswerToThePrevious)
{
    TFixture f;
    f.Terminal->Answers = {{std::string(Vt::QuerySynchronized), "\x1b[?2026;2$y"},
                           {std::string(Vt::QueryStatus), "\x1b[0n"}};
    ASSERT_TRUE(f.Console.Acquire());
    for (int frame = 0; frame < 5; ++frame) {
        f.Console.Cells[static_cast<size_t>(frame)].Char = 'a';
        f.Console.Flush();
    }
    // Every frame opens and closes its own bracket, nothing outside one but the start-up.
    const std::string frames = f.Terminal->Output.substr(f.Terminal->Output.find(Vt::BeginSynchronized));
    size_t frameCount = 0;
    for (size_t at = 0; at < frames.size(); ++frameCount) {
        ASSERT_EQ(frames.compare(at, Vt::BeginSynchronized.size(), Vt::BeginSynchronized), 0) << at;
        const size_t end = frames.find(Vt::EndSynchronized, at);
        ASSERT_NE(end, std::string::npos);
        ASSERT_EQ(frames.find(Vt::BeginSynchronized, at + 1), frames.find(Vt::BeginSynchronized, end));
        at = frames.find(Vt::BeginSynchronized, end);
        at = at == std::string::npos ? frames.size() : at;
    }
    EXPECT_EQ(frameCount, 6u) << "the first frame and five more";
    // From here the terminal is slow: it answers only when told below.
    f.Terminal->Answers.clear();
    f.Console.Cells[0].Char = 'Z';
    f.Console.Flush();
    f.Sent();
    f.Console.Cells[0].Char = 'A';
    f.Console.Flush();
    EXPECT_EQ(f.Sent(), "") << "sent while the previous frame is unanswered";
    f.Terminal->Input = "x\x1b[0n";
    f.Console.Flush();
    const std::string frame = f.Sent();
    EXPECT_THAT(frame, StartsWith("\x1b[?2026h"));
    EXPECT_THAT(frame, EndsWith(Vt::Join<Vt::EndSynchronized, Vt::QueryStatus>));
    EXPECT_NE(frame.find('A'), std::string::npos);
    TKeyPress key;
    ASSERT_TRUE(f.Console.NextKey(key)) << "a key read with the answer is kept";
    EXPECT_EQ(key.Char, 'x');

    // A terminal that falls silent holds the picture back no longer than the timeout.
    f.Console.Cells[0].Char = 'B';
    f.Console.Flush();
    EXPECT_EQ(f.Sent(), "");
    std::this_thread::sleep_for(std::chrono::nanoseconds(TConsole::StatusTimeoutNs));
    f.Console.Flush();
    EXPECT_NE(f.Sent().find('B'), std::string::npos);

    // The way out ends the bracket before it leaves the alternate screen.
    f.Console.Release();
    const std::string out = f.Sent();
    const size_t main = out.find(Vt::MainScreen);
    ASSERT_NE(main, std::string::npos);
    EXPECT_THAT(out.substr(0, main), EndsWith(Vt::EndSynchronized));
}

TEST(Console, ALoneEscapeIsAKeyOnceItsTimeoutPassesWithNothingAfterIt)
{
    TFixture f;
    ASSERT_TRUE(f.Console.Acquire());
    f.Terminal->Input = "\x1b[A\x1b";
    f.Console.ReadInput();
    TKeyPress key;
    ASSERT_TRUE(f.Console.NextKey(key));
    EXPECT_EQ(key.Key, TKey::Up);
    EXPECT_FALSE(f.Console.NextKey(key)) << "could still be the start of a key's sequence";
    std::this_thread::sleep_for(std::chrono::nanoseconds(TInputDecoder::LoneEscapeNs));
    f.Console.ReadInput();
    ASSERT_TRUE(f.Console.NextKey(key));
    EXPECT_EQ(key.Key, TKey::Escape);
}

TEST(GridFit, TheOptionsChooseBetweenTheDesignedAFixedAndAFittedGrid)
{
    const struct {
        bool Classic;
        int32_t GridColumns, GridRows;
        int32_t Columns, Rows, CellWidth, CellHeight;
        TCellGrid Grid;
        bool NeedsCellShape;
    } cases[] = {
        {true, 0, 0, 200, 60, 1, 2, {80, 50, 0, 0}, false},
        {true, 100, 30, 200, 60, 1, 2, {80, 50, 0, 0}, false},  // classic wins over a fixed grid
        {false, 100, 30, 200, 60, 1, 2, {100, 30, 50, 15}, false},
        {false, 100, 0, 80, 50, 1, 2, {80, 25, 0, 12}, true},  // half a fixed grid is none
        {false, 0, 0, 160, 50, 1, 2, {160, 50, 0, 0}, true},
        {false, 0, 0, 80, 24, 6, 13, {80, 23, 0, 0}, true},
    };
    for (const auto& c : cases) {
        TShowOptions options;
        options.Classic = c.Classic;
        options.GridColumns = c.GridColumns;
        options.GridRows = c.GridRows;
        EXPECT_EQ(FitGrid(options, c.Columns, c.Rows, c.CellWidth, c.CellHeight), c.Grid)
            << c.Classic << " " << c.GridColumns << " x " << c.GridRows << " on " << c.Columns << " x "
            << c.Rows;
        EXPECT_EQ(FitNeedsCellShape(options), c.NeedsCellShape);
    }
}
