// The keys of the running show: each one typed into the show's terminal while it plays, on a
// driven clock and the silent output (where a jump lands, what the volume is, the look), and on
// a pseudo-terminal as a person types them (what the screen and title then show).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PtyShow.h"
#include "TestPaths.h"
#include "app/Consoles.h"
#include "app/Main.h"
#include "app/ShowKeys.h"
#include "audio/Dynamic_Bass.h"
#include "globals/Globals.h"
#include "platform/Clocks.h"
#include "platform/TerminalDevices.h"

namespace {

std::string Folder() { return EnvPath("TARVO_OUT"); }

// The scale runs to 10000, so --volume 50 reads as 5000 here and one press of + adds 1000.
DWORD Volume() { return BASS_GetConfig(BASS_CONFIG_GVOL_MUSIC); }

// The steps below expect scenes to start at 2 and 3, and allow up to 0.1 more because the music
// plays on between the key and the check.
float Position() { return MusicPosition.load(); }

// Frames between a key and the look at what it did: it acts after the frame it is read in.
constexpr int FramesPerStep = 12;

}  // namespace

TEST(ShowKeys, LooksCycleUpToTheFinestTheTerminalDrawsAndComeBackToTheFirst)
{
    // A look beyond the finest also wraps to Table, as Octants does where Sextants is the finest.
    // Quadrants with Octants allowed moves one step, to Sextants, and not straight to the finest.
    const struct {
        TLook Look, Finest, Next;
    } cases[] = {
        {TLook::Table, TLook::Sextants, TLook::Blocks},
        {TLook::Blocks, TLook::Sextants, TLook::Quadrants},
        {TLook::Quadrants, TLook::Sextants, TLook::Sextants},
        {TLook::Sextants, TLook::Sextants, TLook::Table},
        {TLook::Octants, TLook::Sextants, TLook::Table},
        {TLook::Octants, TLook::Octants, TLook::Table},
        {TLook::Blocks, TLook::Blocks, TLook::Table},
        {TLook::Quadrants, TLook::Octants, TLook::Sextants},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextLook(c.Look, c.Finest), c.Next)
            << static_cast<int>(c.Look) << " " << static_cast<int>(c.Finest);
}

// The work happens in BeforeFrame: on every twelfth frame it checks what the previous keys did and
// types the next ones into the in-memory terminal. Each frame advances the driven clock by a fixed
// amount, so the show's time does not follow the machine's speed.
TEST(ShowKeys, EachKeyActsOnThePlayingShow)
{
    if (!std::filesystem::exists(Folder() + "/tarvo"))
        GTEST_SKIP() << "no archive built";
    // Each step starts where the one before left off, so the order counts: + takes 5000 to 6000,
    // and the two presses of - in one step bring it to 4000.
    const struct {
        const char* Name;
        const char* Keys;
        std::function<bool()> Holds;  // after FramesPerStep frames
    } steps[] = {
        {"--volume 50", "", [] { return Volume() == 5000; }},
        {"Right: the next scene", "\x1b[C", [] { return Position() >= 2.0f && Position() < 2.1f; }},
        {"Right with Ctrl, CSI form", "\x1b[1;5C", [] { return Position() >= 3.0f && Position() < 3.1f; }},
        {"Left just inside a scene: the one before", "\x1b[D",
         [] { return Position() >= 2.0f && Position() < 2.1f; }},
        {"Right in its SS3 form", "\x1bOC", [] { return Position() >= 3.0f && Position() < 3.1f; }},
        {"Home", "\x1b[H", [] { return Position() < 0.1f; }},
        {"Right again after going back", "\x1b[C", [] { return Position() >= 2.0f && Position() < 2.1f; }},
        {"Home, CSI 1 ~", "\x1b[1~", [] { return Position() < 0.1f; }},
        {"m mutes", "m", [] { return Volume() == 0; }},
        {"m unmutes", "m", [] { return Volume() == 5000; }},
        {"+", "+", [] { return Volume() == 6000; }},
        {"- twice", "--", [] { return Volume() == 4000; }},
        {"l: the next look", "l",
         [] { return Console->Look() == NextLook(TLook::Table, DemoMain->Controls.FinestLook); }},
        {"l: the one after", "l",
         [] {
             // The expected look depends on the finest one: if that is Blocks, two steps from
             // Table lead to Blocks and back to Table.
             const TLook finest = DemoMain->Controls.FinestLook;
             return Console->Look() == NextLook(NextLook(TLook::Table, finest), finest);
         }},
    };
    TDrivenClock clock;
    auto owned = std::make_unique<TMemoryTerminal>();
    // Ownership moves to the host below, so this reference is how the test still reaches the input
    // and output.
    TMemoryTerminal& terminal = *owned;  // the show's until RunShow returns
    terminal.Columns = 80;
    terminal.Rows = 25;
    FILE* quiet = std::fopen("/dev/null", "w");
    TShowHost host;
    host.Terminal = std::move(owned);
    host.Clock = &clock;
    host.TextOut = quiet;
    host.AudioDevice = BassSilentDevice;
    host.Options.ArchivePath = Folder() + "/tarvo";
    host.Options.Seed = 0;
    host.Options.Volume = 50;

    int frame = 0;
    size_t step = 0;
    std::vector<std::string> failed;
    // Space: the paused show stands still and says so; then it goes on.
    float pausedAt = -1;
    bool pauseSeen = false;
    bool resumed = false;
    size_t helpFrom = 0;
    bool helpShown = false;
    host.BeforeFrame = [&] {
        // Twelve frames of a sixtieth of a second give each key 200 ms of the show's time.
        clock.Advance(1000.0 / 60);
        ++frame;
        if (frame % FramesPerStep != 0)
            return true;
        if (step < std::size(steps)) {
            // The first step has none before it to check, and its keys are empty because the
            // volume option does the work.
            if (step > 0 && !steps[step - 1].Holds())
                failed.push_back(steps[step - 1].Name);
            terminal.Input += steps[step++].Keys;
            return true;
        }
        if (step == std::size(steps)) {
            if (!steps[step - 1].Holds())
                failed.push_back(steps[step - 1].Name);
            terminal.Input += " ";
        } else if (step == std::size(steps) + 1) {
            pausedAt = Position();
            pauseSeen = Console->Title.find("paused") != std::string::npos;
        } else if (step == std::size(steps) + 2) {
            // The floats are compared exactly on purpose: a paused position must not move at all
            // in twelve frames.
            if (Position() != pausedAt)
                failed.push_back("the paused music moved");
            // The space resumes the show before ? asks for the key line; the offset keeps earlier
            // output from passing for that line.
            terminal.Input += " ?";
            helpFrom = terminal.Output.size();
        } else if (step == std::size(steps) + 3) {
            resumed = Position() > pausedAt && Console->Title.find("FPS") != std::string::npos;
            helpShown = terminal.Output.find("q quit", helpFrom) != std::string::npos;
            terminal.Input += "q";
        } else {
            // Reached only if frames still come twelve after q was typed.
            failed.push_back("q did not end the show");
            return false;
        }
        ++step;
        return true;
    };
    const int status = RunShow(std::move(host));
    BASS_Free();
    std::fclose(quiet);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(failed, std::vector<std::string>{});
    EXPECT_TRUE(pauseSeen) << "the title does not say the show is paused";
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(helpShown) << "? showed no key line";
}

TEST(ShowKeys, KeysTypedOnTheTerminalPauseShowTheKeyLineChangeTheLookAndQuit)
{
    if (!std::filesystem::exists(Folder() + "/tarvo"))
        GTEST_SKIP() << "no archive built";
    // Generous: the sanitizer build starts slowly on a busy machine.
    constexpr int patience = 60000;
    TPtyShow show;
    ASSERT_TRUE(
        show.Start(Folder() + "/tarvo-demo", Folder(), 80, 25, {"SDL_AUDIODRIVER=dummy"}, "", {"--mute"}));
    ASSERT_TRUE(show.WaitFor("\x1b]2;Tarvo! by Ostrel Vessa - FPS: ", patience)) << show.Screen();
    show.Type(" ");
    ASSERT_TRUE(show.WaitFor("paused", 5000)) << "the title does not say so";
    show.Type("?");
    show.Pump(300);
    const std::string screen = show.Screen();
    EXPECT_NE(screen.rfind("q quit  space pause"), std::string::npos) << screen;
    show.Type(" l");
    // Output grows only while the test reads, so an offset taken after typing still lies before
    // everything the key brings.
    const size_t before = show.Output.size();
    show.Pump(500);
    EXPECT_NE(show.Output.find("\u2580", before), std::string::npos) << "no upper-half blocks after l";
    show.Type("q");
    int status = -1;
    ASSERT_TRUE(show.WaitExit(5000, status)) << "q did not end the show";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The replay must end as a shell needs the terminal: on the main screen, not the alternate
    // one, and with a visible cursor.
    EXPECT_NE(show.State().find("\nmain\ncursor shown\n"), std::string::npos) << show.State();
}

TEST(ShowKeys, EscapeTypedWhileTheStartupQueryWaitsForASilentTerminalEndsTheShow)
{
    if (!std::filesystem::exists(Folder() + "/tarvo"))
        GTEST_SKIP() << "no archive built";
    TPtyShow show;  // answers nothing: the query waits its whole time
    ASSERT_TRUE(
        show.Start(Folder() + "/tarvo-demo", Folder(), 80, 25, {"SDL_AUDIODRIVER=dummy"}, "", {"--mute"}));
    // Only once the query is out does the Escape fall into the wait for its answer.
    ASSERT_TRUE(show.WaitFor("\x1b[5n", 60000)) << show.Screen();
    // The same byte begins a status answer, so a lone Escape could be taken for the start of one.
    show.Type("\x1b");
    int status = -1;
    ASSERT_TRUE(show.WaitExit(10000, status)) << "the Escape was lost";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
