// Every way the show as built gives the terminal back, end to end on a pseudo-terminal: each
// signal that ends, stops or continues it, at loading, mid-show and during shut-down, and a
// terminal that stops reading. The user's screen (a marker and a title written before the
// show) must be back, with the cursor shown and the input modes as they were, and the process
// must end as the signal says: dead of it, or status 0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PtyShow.h"
#include "TestPaths.h"

namespace {

// Generous: the sanitizer build starts slowly on a busy machine.
constexpr int Patience = 20000;

const std::string Preface = "\x1b]2;user title\aMARKER\r\n";
// What the person sees once the terminal is back: their title, their screen, their cursor.
const std::string UserScreen = "user title\nmain\ncursor shown\nMARKER\n";
const std::string FrameTitle = "\x1b]2;Tarvo! by Ostrel Vessa - FPS: ";
const std::string TakeScreen = "\x1b[?1049h";
const std::string GiveBack = "\x1b[?1049l";
const std::string Credits =
    "Tarvo! - Olvan 11 Entry, December 2008\n\n Code by Ambrel Sotivar\nMusic by Tesko Varnell\n";

std::string Folder() { return EnvPath("TARVO_OUT"); }

enum class TPhase { Loading, MidShow, ShutDown };

struct TCase {
    int Signal;
    TPhase Phase;
};

std::string Describe(const TCase& c)
{
    static const char* const phases[] = {"loading", "mid-show", "shut-down"};
    return std::string(sigabbrev_np(c.Signal) != nullptr ? sigabbrev_np(c.Signal) : "RT") + "(" +
           std::to_string(c.Signal) + ") " + phases[static_cast<int>(c.Phase)];
}

// The stops that a terminal show serves itself: Ctrl-Z, and the terminal's own for a job that
// reads or writes it from the background.
bool Stops(int sig) { return sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU; }
bool Ends(int sig) { return !Stops(sig) && sig != SIGCONT; }
bool EndsCleanly(int sig) { return sig == SIGINT || sig == SIGTERM || sig == SIGHUP; }

// Waits until the program is stopped, then takes in what it wrote just before; false when it
// ended or the time ran out.
bool WaitStopped(TPtyShow& show, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (show.Stopped()) {
            show.Pump(100);
            return true;
        }
        if (!show.Running())
            return false;
        show.Pump(10);
    }
    return false;
}

// Waits until every text has come since the offset in the output.
bool WaitForAfter(TPtyShow& show, size_t offset, std::initializer_list<std::string> texts)
{
    for (int waited = 0; waited < Patience; waited += 10) {
        if (std::all_of(texts.begin(), texts.end(), [&](const std::string& t) {
                return show.Output.find(t, offset) != std::string::npos;
            }))
            return true;
        show.Pump(10);
    }
    return false;
}

// Escape was taken and the restore waits in poll for the terminal; the frame loop, which
// would sleep in nanosleep between its non-waiting polls, is over.
bool WaitInGiveBack(TPtyShow& show)
{
    int steady = 0;
    for (int waited = 0; waited < Patience && steady < 5; waited += 20) {
        steady = show.WaitChannel().find("poll") != std::string::npos ? steady + 1 : 0;
        usleep(20000);
    }
    return steady == 5;
}

// Holds the show still where it is, so the signal comes in the phase the output showed.
bool Freeze(TPtyShow& show)
{
    show.Signal(SIGSTOP);
    return WaitStopped(show, Patience);
}

// The signal, then the show let go on. A SIGCONT drops a pending stop signal, so a stop comes
// just after it.
void DeliverToFrozen(TPtyShow& show, int sig)
{
    if (!Stops(sig) && sig != SIGCONT)
        show.Signal(sig);
    show.Signal(SIGCONT);
    if (Stops(sig))
        show.Signal(sig);
}

void ExpectTerminalBack(const TPtyShow& show, std::vector<std::string>& problems)
{
    if (!SameModes(show.Modes(), show.StartModes))
        problems.push_back("input modes differ from the start's");
    const std::string state = show.State();
    if (state.rfind(UserScreen, 0) != 0)
        problems.push_back("terminal not given back:\n" + state.substr(0, state.find("\n\n\n\n")));
}

// One run: empty when all was well; "missed" when the show left the phase before the signal
// could be sent (the caller runs it again).
std::string RunCase(const TCase& c)
{
    TPtyShow show;
    if (!show.Start(Folder() + "/tarvo-demo", Folder(), 80, 50, {"SDL_AUDIODRIVER=dummy"}, Preface))
        return "cannot start";
    std::vector<std::string> problems;
    switch (c.Phase) {
    case TPhase::Loading:
        if (!show.WaitFor(TakeScreen, Patience) || !Freeze(show))
            return "never took the terminal";
        show.Pump(20);
        if (show.Output.find(FrameTitle) != std::string::npos)
            return "missed";
        DeliverToFrozen(show, c.Signal);
        break;
    case TPhase::MidShow:
        if (!show.WaitFor(FrameTitle, Patience))
            return "never reached the frame loop";
        show.Pump(200);
        if (c.Signal == SIGTSTP)
            show.Type("\x1a");  // Ctrl-Z, as the person types it
        else
            show.Signal(c.Signal);
        break;
    case TPhase::ShutDown:
        // With the terminal not reading (Ctrl-S) the show still takes Escape, and its shut-down
        // waits for the terminal to take the restore: it is there when the signal comes, and
        // Ctrl-Q lets the restore through.
        if (!show.WaitFor(FrameTitle, Patience))
            return "never reached the frame loop";
        show.Type("\x13");
        show.Pump(100);
        show.Type("\x1b");
        if (!WaitInGiveBack(show))
            return "the shut-down did not wait for the stalled terminal";
        show.Signal(c.Signal);
        show.Type("\x11");
        break;
    }

    if (Stops(c.Signal)) {
        if (!WaitStopped(show, Patience))
            return "did not stop";
        // Stopped: the terminal is the user's while the show waits.
        ExpectTerminalBack(show, problems);
        const size_t stoppedAt = show.Output.size();
        show.Signal(SIGCONT);
        // Taken again and painted whole, then Escape still works.
        if (c.Phase != TPhase::ShutDown &&
            !WaitForAfter(show, stoppedAt, {TakeScreen, "\x1b[2J", FrameTitle}))
            problems.push_back("the picture was not taken back and repainted after SIGCONT");
    }
    if (!Ends(c.Signal) && c.Phase != TPhase::ShutDown) {
        WaitForAfter(show, show.Output.size(), {FrameTitle});
        show.Type("\x1b");
    }

    int status = 0;
    if (!show.WaitExit(Patience, status))
        return "did not end";
    if (Ends(c.Signal) && !EndsCleanly(c.Signal)) {
        if (!WIFSIGNALED(status) || WTERMSIG(status) != c.Signal)
            problems.push_back("did not die of the signal (status " + std::to_string(status) + ")");
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problems.push_back("did not exit with 0 (status " + std::to_string(status) + ")");
    }
    ExpectTerminalBack(show, problems);
    std::string all;
    for (const std::string& p : problems)
        all += p + "\n";
    return all;
}

bool HaveArchive() { return std::filesystem::exists(Folder() + "/tarvo"); }

}  // namespace

TEST(ShowSignals, EverySignalInEveryPhaseGivesTheTerminalBackAndEndsAsTheSignalSays)
{
    if (!HaveArchive())
        GTEST_SKIP() << "no archive built";
    // The real-time signals share one handler; both ends of their range stand for them all
    // (the terminal layer's own test raises every one).
    std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,    SIGTSTP,   SIGTTIN,  SIGTTOU, SIGCONT,
                                SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF,  SIGXCPU, SIGXFSZ,
                                SIGPOLL, SIGPWR,  SIGSTKFLT, SIGQUIT,   SIGRTMIN, SIGRTMAX};
    std::vector<TCase> cases;
    for (const TPhase phase : {TPhase::Loading, TPhase::MidShow, TPhase::ShutDown})
        for (const int sig : signals)
            cases.push_back({sig, phase});

    // Several shows at once, each on its own terminal; a run that missed its phase goes again.
    const size_t parallel = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 2, 8);
    std::vector<std::string> results(cases.size());
    for (size_t first = 0; first < cases.size(); first += parallel) {
        std::vector<std::future<std::string>> running;
        for (size_t i = first; i < std::min(cases.size(), first + parallel); ++i)
            running.push_back(std::async(std::launch::async, [&c = cases[i]] {
                std::string result = "missed";
                for (int attempt = 0; attempt < 5 && result == "missed"; ++attempt)
                    result = RunCase(c);
                return result == "missed" ? "the show left the phase before the signal came, 5 times"
                                          : result;
            }));
        for (size_t i = 0; i < running.size(); ++i)
            results[first + i] = running[i].get();
    }
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(results[i], "") << Describe(cases[i]);
}

TEST(ShowSignals, EscapeBringsTheUsersScreenBackWithTheCreditsBelowIt)
{
    if (!HaveArchive())
        GTEST_SKIP() << "no archive built";
    TPtyShow show;
    ASSERT_TRUE(show.Start(Folder() + "/tarvo-demo", Folder(), 80, 50, {"SDL_AUDIODRIVER=dummy"}, Preface));
    ASSERT_TRUE(show.WaitFor(FrameTitle, Patience));
    show.Pump(200);
    show.Type("\x1b");
    int status = -1;
    ASSERT_TRUE(show.WaitExit(Patience, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(SameModes(show.Modes(), show.StartModes));
    // The blank picture is the last thing on the alternate screen, before it is left.
    const size_t giveBack = show.Output.rfind(GiveBack);
    ASSERT_NE(giveBack, std::string::npos);
    EXPECT_LT(show.Output.rfind(FrameTitle), giveBack);
    EXPECT_EQ(show.Output.find("Tarvo! - Olvan"), show.Output.find("Tarvo! - Olvan", giveBack));
    EXPECT_THAT(show.State(),
                testing::StartsWith(UserScreen + "Loading content, please wait...\n" + Credits));
    // A terminal without a title stack is left with an empty title, not the show's.
    EXPECT_THAT(show.State(false), testing::StartsWith("\nmain\ncursor shown\nMARKER\n"));
}

// Ctrl-S stops the terminal reading; the show sits in a write. A termination signal still ends
// it: the write gives up half a second after the signal, the restore gets half a second more.
TEST(ShowSignals, StalledTerminalStillEndsSoonAfterSIGTERM)
{
    if (!HaveArchive())
        GTEST_SKIP() << "no archive built";
    TPtyShow show;
    ASSERT_TRUE(show.Start(Folder() + "/tarvo-demo", Folder(), 80, 50, {"SDL_AUDIODRIVER=dummy"}, Preface));
    ASSERT_TRUE(show.WaitFor(FrameTitle, Patience));
    show.Type("\x13");  // Ctrl-S
    show.Pump(300);
    const size_t stalled = show.Output.size();
    show.Pump(300);
    ASSERT_EQ(show.Output.size(), stalled) << "the terminal did not stop";
    ASSERT_TRUE(show.Running());

    const auto start = std::chrono::steady_clock::now();
    show.Signal(SIGTERM);
    int status = -1;
    const bool ended = show.WaitExit(5000, status);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    show.Type("\x11");  // Ctrl-Q, for what may still be on its way
    ASSERT_TRUE(ended) << "still waiting on the stalled terminal";
    EXPECT_LT(took, 2000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(SameModes(show.Modes(), show.StartModes));
}

// Waiting for Enter after a start-up failure, the terminal is already the user's: Ctrl-Z stops
// the show at once, and once continued the wait goes on (the signal does not end it). A copy of
// the show alone in an empty folder has no archive anywhere it looks.
TEST(ShowSignals, CtrlZWhileWaitingForEnterStopsAndTheWaitGoesOn)
{
    const std::string empty = TempFile("tarvo-signals." + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    std::filesystem::copy_file(Folder() + "/tarvo-demo", empty + "/tarvo-demo");
    TPtyShow show;
    ASSERT_TRUE(show.Start(empty + "/tarvo-demo", empty, 80, 50, {}, Preface));
    ASSERT_TRUE(show.WaitFor("Press return key to exit.\r\n", Patience)) << show.Output;
    show.Type("\x1a");
    ASSERT_TRUE(WaitStopped(show, Patience));
    std::vector<std::string> problems;
    ExpectTerminalBack(show, problems);
    show.Signal(SIGCONT);
    show.Pump(300);
    EXPECT_TRUE(show.Running() && !show.Stopped()) << "the wait did not go on";
    show.Type("\r");
    int status = -1;
    ASSERT_TRUE(show.WaitExit(Patience, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    ExpectTerminalBack(show, problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    std::filesystem::remove_all(empty);
}

// A reader that stopped reading (its queue full of frames) while the show is asked to end, or
// dies of a signal: the picture it has not taken makes way, and the restore is what it reads
// once it reads again.
TEST(ShowSignals, ReaderThatStoppedReadingGetsTheRestoreWhenItReadsAgain)
{
    if (!HaveArchive())
        GTEST_SKIP() << "no archive built";
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sigabbrev_np(sig));
        TPtyShow show;
        ASSERT_TRUE(
            show.Start(Folder() + "/tarvo-demo", Folder(), 80, 50, {"SDL_AUDIODRIVER=dummy"}, Preface));
        ASSERT_TRUE(show.WaitFor(FrameTitle, Patience));
        // Nothing is read from here on: the frames fill the terminal's queue.
        usleep(2'000'000);
        show.Signal(sig);
        for (int waited = 0; waited < Patience && show.Running(); waited += 10)
            usleep(10'000);
        int status = -1;
        ASSERT_TRUE(show.WaitExit(Patience, status));
        if (EndsCleanly(sig))
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        else
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        std::vector<std::string> problems;
        ExpectTerminalBack(show, problems);
        EXPECT_EQ(problems, std::vector<std::string>{});
    }
}

// The background, in a real interactive shell: a show stopped with Ctrl-Z and then ended or
// sent on in the background, or started there, never takes the terminal until it is in front;
// ended there, it leaves the terminal as the user has it, without a word.
TEST(ShowSignals, InTheBackgroundTheShowNeverTakesTheTerminalAndEndsWhenTold)
{
    if (!HaveArchive())
        GTEST_SKIP() << "no archive built";
    const struct {
        const char* Name;
        bool StartInBackground;
        std::vector<std::string> Commands;  // typed once the show is in the background
        const char* Said;                   // what the shell says of the job as it ends (status 0)
    } cases[] = {
        {"Ctrl-Z, kill", false, {"kill %1\r"}, "Done"},
        {"Ctrl-Z, kill -HUP", false, {"kill -HUP %1\r"}, "Done"},
        {"Ctrl-Z, bg, kill", false, {"bg\r", "kill %1\r"}, "Done"},
        {"&, kill", true, {"kill %1\r"}, "Done"},
        {"&, kill -HUP", true, {"kill -HUP %1\r"}, "Done"},
        {"&, kill -TTOU, kill", true, {"kill -TTOU %1\r", "kill %1\r"}, "Done"},
        {"&, fg, Escape", true, {"fg\r"}, "status=0"},
    };
    const auto run = [](const auto& c) -> std::string {
        TPtyShow show;
        if (!show.Start("/bin/bash", Folder(), 80, 50,
                        {"SDL_AUDIODRIVER=dummy", "PS1=$ ", "HISTFILE=/dev/null", "PROMPT_COMMAND="}, Preface,
                        {"--norc", "--noprofile", "-i"}))
            return "cannot start the shell";
        if (!show.WaitFor("$ ", Patience))
            return "no prompt";
        size_t backgroundAt = 0;
        if (c.StartInBackground) {
            show.Type("./tarvo-demo --mute &\r");
            if (!WaitForAfter(show, 0, {"[1] "}))
                return "the shell did not start the job";
            backgroundAt = show.Output.find("[1] ");
        } else {
            show.Type("./tarvo-demo --mute\r");
            if (!show.WaitFor(FrameTitle, Patience))
                return "never reached the frame loop";
            show.Pump(200);
            show.Type("\x1a");
            if (!WaitForAfter(show, 0, {"Stopped"}))
                return "did not stop on Ctrl-Z";
            backgroundAt = show.Output.find("Stopped");
        }
        for (const std::string& command : c.Commands) {
            show.Pump(1000);  // time enough to take the terminal, were it to
            show.Type(command);
        }
        const bool toFront = c.Commands.back() == "fg\r";
        if (toFront) {
            if (!WaitForAfter(show, backgroundAt, {TakeScreen, FrameTitle}))
                return "did not take the terminal in front";
            show.Pump(200);
            show.Type("\x1b");
            show.Pump(200);
            show.Type("echo status=$?\r");
        } else {
            show.Pump(300);
            if (show.Output.find(TakeScreen, backgroundAt) != std::string::npos)
                return "took the terminal in the background";
        }
        // The shell tells of a job that ended before its next prompt.
        for (int waited = 0; waited < Patience && show.Output.find(c.Said, backgroundAt) == std::string::npos;
             waited += 500) {
            show.Type("\r");
            show.Pump(500);
        }
        if (show.Output.find(c.Said, backgroundAt) == std::string::npos)
            return std::string("the shell never said ") + c.Said + "; it said:\n" +
                   show.Output.substr(backgroundAt);
        show.Pump(200);
        const std::string state = show.State();
        if (state.rfind(UserScreen, 0) != 0)
            return "terminal not given back:\n" + state.substr(0, state.find("\n\n\n\n"));
        if (!toFront && show.Output.find("Tarvo! - Olvan", backgroundAt) != std::string::npos)
            return "wrote the credits from the background";
        show.Type("exit\r");
        return "";
    };
    std::vector<std::future<std::string>> running;
    for (const auto& c : cases)
        running.push_back(std::async(std::launch::async, [&run, &c] { return run(c); }));
    for (size_t i = 0; i < running.size(); ++i)
        EXPECT_EQ(running[i].get(), "") << cases[i].Name;
}
