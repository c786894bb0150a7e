// The show as built, end to end: on a pseudo-terminal as a person runs it, and with no terminal.
// Each run without content starts a copy of the show alone in an empty folder, so that there
// is no archive in any place it looks.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "PtyShow.h"
#include "TestPaths.h"

namespace {

// Generous: the sanitizer build starts slowly on a busy machine.
constexpr int Patience = 20000;

std::string ShowProgram() { return EnvPath("TARVO_OUT") + "/tarvo-demo"; }

struct TEmptyFolder {
    std::string Path;
    std::string Show;  // the copy of the show in it
    TEmptyFolder() : Path(TempFile("tarvo-show." + std::to_string(getpid()))), Show(Path + "/tarvo-demo")
    {
        std::filesystem::create_directories(Path);
        std::filesystem::copy_file(ShowProgram(), Show);
    }
    ~TEmptyFolder() { std::filesystem::remove_all(Path); }
};

// Everything the person sees of the messages, in order, with the show waiting for Enter on the
// terminal as the person left it: the main screen, the cursor shown, line input with echo.
void ExpectLookupTableFailureAndWait(TPtyShow& show)
{
    ASSERT_TRUE(show.WaitFor("Press return key to exit.\r\n", Patience)) << show.Output;
    const std::string& out = show.Output;
    const size_t notice = out.find("Loading content, please wait...\r\n");
    const size_t failure = out.find("Failed to load ASCII conversion tables.\r\n");
    ASSERT_NE(notice, std::string::npos);
    ASSERT_NE(failure, std::string::npos);
    EXPECT_LT(notice, failure);
    EXPECT_LT(failure, out.find("Press return key to exit."));
    show.Pump(300);
    EXPECT_TRUE(show.Running()) << "did not wait for Enter";
    EXPECT_TRUE(SameModes(show.Modes(), show.StartModes));
    const std::string state = show.State();
    EXPECT_EQ(state.substr(0, state.find("\n\n\n\n")), "\n"
                                                       "main\n"
                                                       "cursor shown\n"
                                                       "Loading content, please wait...\n"
                                                       "Failed to load ASCII conversion tables.\n"
                                                       "tarvo-demo: tarvo: No such file or directory\n"
                                                       "Press return key to exit.");
}

// exitStatus: 0 when the show ran, 1 when it could not start.
void ExpectEndedCleanly(TPtyShow& show, int exitStatus)
{
    int status = -1;
    ASSERT_TRUE(show.WaitExit(Patience, status));
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), exitStatus);
    EXPECT_TRUE(SameModes(show.Modes(), show.StartModes));
    // The cursor is shown again after the last time it was hidden.
    const size_t hidden = show.Output.rfind("\x1b[?25l");
    ASSERT_NE(hidden, std::string::npos);
    EXPECT_NE(show.Output.find("\x1b[?25h", hidden), std::string::npos);
}

}  // namespace

TEST(Show, WithoutArchiveReportsTheLookupTableAndWaitsForEnter)
{
    TEmptyFolder folder;
    TPtyShow show;
    ASSERT_TRUE(show.Start(folder.Show, folder.Path, 80, 50));
    ExpectLookupTableFailureAndWait(show);
    show.Type("\r");
    ExpectEndedCleanly(show, 1);
}

TEST(Show, CtrlCTerminationAndHangUpEndTheWaitAndRestoreTheTerminal)
{
    const struct {
        const char* Name;
        int Signal;  // 0: typed as a key
    } cases[] = {{"Ctrl-C", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEmptyFolder folder;
        TPtyShow show;
        ASSERT_TRUE(show.Start(folder.Show, folder.Path, 80, 50));
        ExpectLookupTableFailureAndWait(show);
        if (c.Signal == 0)
            show.Type("\x03");
        else
            show.Signal(c.Signal);
        ExpectEndedCleanly(show, 1);
    }
}

TEST(Show, ClosedTerminalEndsTheShowWithoutHanging)
{
    TEmptyFolder folder;
    TPtyShow show;
    ASSERT_TRUE(show.Start(folder.Show, folder.Path, 80, 50));
    ExpectLookupTableFailureAndWait(show);
    show.HangUp();
    int status = -1;
    ASSERT_TRUE(show.WaitExit(Patience, status));
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Runs where the build put the archive; a build without one skips it. With the archive the
// show must reach its frame loop: a show that stops during loading is a failure.
TEST(Show, WithContentShowsFramesAndEndsWithBlankScreenAndCredits)
{
    const std::string folder = EnvPath("TARVO_OUT");
    if (!std::filesystem::exists(folder + "/tarvo"))
        GTEST_SKIP() << "no archive built";
    const struct {
        const char* Name;
        int Signal;  // 0: Escape typed
    } cases[] = {{"Escape", 0}, {"SIGTERM", SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPtyShow show;
        ASSERT_TRUE(show.Start(ShowProgram(), folder, 80, 50, {"SDL_AUDIODRIVER=dummy"}));
        const std::string frameTitle = "\x1b]2;Tarvo! by Ostrel Vessa - FPS: ";
        if (!show.WaitFor(frameTitle, Patience)) {
            show.Type("\r");
            int status = 0;
            show.WaitExit(Patience, status);
            FAIL() << "the show did not reach its frame loop:\n" << show.Screen();
        }
        // The rate is averaged over about a second; wait for a measured one.
        show.Pump(2500);
        if (c.Signal == 0)
            show.Type("\x1b");
        else
            show.Signal(c.Signal);
        ExpectEndedCleanly(show, 0);

        // The last title the show set carries a measured rate.
        const size_t last = show.Output.rfind(frameTitle) + frameTitle.size();
        const std::string rate = show.Output.substr(last, show.Output.find('\a', last) - last);
        EXPECT_FALSE(rate.empty());
        EXPECT_EQ(rate.find_first_not_of("0123456789"), std::string::npos) << rate;
        EXPECT_GT(std::stoi(rate), 0);
        // The blank picture went with the alternate screen: the credits follow the notice.
        const std::string screen = show.Screen();
        EXPECT_EQ(screen.substr(0, screen.find("\n\n\n\n")), "\n"
                                                             "Loading content, please wait...\n"
                                                             "Tarvo! - Olvan 11 Entry, December 2008\n"
                                                             "\n"
                                                             " Code by Ambrel Sotivar\n"
                                                             "Music by Tesko Varnell");
    }
}

TEST(Show, WithoutAnyTerminalReportsTheConsoleAndDoesNotWait)
{
    TEmptyFolder folder;
    const TDetachedRun run = RunWithoutTerminal(folder.Show, folder.Path, Patience);
    ASSERT_TRUE(run.Finished) << run.Output;
    ASSERT_TRUE(WIFEXITED(run.Status));
    EXPECT_EQ(WEXITSTATUS(run.Status), 1);
    EXPECT_EQ(run.Output, "Loading content, please wait...\n"
                          "tarvo-demo: no terminal to draw on (standard output is not a terminal and "
                          "/dev/tty cannot be opened)\n");
}
