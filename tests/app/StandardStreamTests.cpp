// The show started with its standard streams closed or unwritable, end to end on a
// pseudo-terminal: a closed one is never mistaken for the terminal or the archive, and text
// that cannot be written is reported with status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

#include "PtyShow.h"
#include "TestPaths.h"

namespace {

constexpr int Patience = 60000;
const std::string FrameTitle = "\x1b]2;Tarvo! by Ostrel Vessa - FPS: ";
const std::string FullOutput = "tarvo-demo: cannot write to standard output: No space left on device";

std::string Folder() { return EnvPath("TARVO_OUT"); }
bool HaveArchive() { return std::filesystem::exists(Folder() + "/tarvo"); }

// The show as a shell line starts it, on a terminal of its own.
bool StartThroughShell(TPtyShow& show, const std::string& line)
{
    return show.Start("/bin/sh", Folder(), 80, 50, {"SDL_AUDIODRIVER=dummy"}, "", {"-c", "exec " + line});
}

// The exit status, 128 + the signal that ended it, or -1 when it did not end.
int ExitStatus(TPtyShow& show)
{
    int status = -1;
    if (!show.WaitExit(Patience, status))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(StandardStreams, ClosedOnesAreNeverTakenForTheTerminal)
{
    if (!HaveArchive())
        GTEST_SKIP() << "no archive built";
    for (const char* closing : {"<&-", ">&-", "2>&-"}) {
        SCOPED_TRACE(closing);
        TPtyShow show;
        ASSERT_TRUE(StartThroughShell(show, std::string("./tarvo-demo --mute ") + closing));
        ASSERT_TRUE(show.WaitFor(FrameTitle, Patience)) << show.Output;
        // Any key but Escape is the show's to ignore: it must neither end it nor lose the terminal.
        show.Type("x");
        show.Pump(500);
        EXPECT_TRUE(show.Running());
        show.Type("\x1b");
        EXPECT_EQ(ExitStatus(show), 0);
        EXPECT_EQ(show.State().rfind("\nmain\ncursor shown\n", 0), 0u) << show.State();
        EXPECT_TRUE(SameModes(show.Modes(), show.StartModes));
    }
}

TEST(StandardStreams, AFullStandardOutputIsReportedWithStatusOne)
{
    if (!HaveArchive())
        GTEST_SKIP() << "no archive built";
    for (const char* options : {"--help", "--version", "--mute --once --start 8.9"}) {
        SCOPED_TRACE(options);
        TPtyShow show;
        ASSERT_TRUE(StartThroughShell(show, std::string("./tarvo-demo ") + options + " >/dev/full"));
        EXPECT_EQ(ExitStatus(show), 1);
        EXPECT_NE(show.Output.find(FullOutput + "\r\n"), std::string::npos) << show.Output;
    }
}
