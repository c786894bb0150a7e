// The real terminal layer on pseudo-terminals and pipes: whole writes whatever the descriptor
// does, waits on a stalled terminal that end when the show is asked to, and a terminal put back
// when the process dies of a signal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Clocks.h"
#include "platform/Interrupts.h"
#include "platform/Signals.h"
#include "platform/posix/Terminals.h"
#include "platform/posix/Writes.h"

TEST(WriteAll, FinishesTheBlockOnANonBlockingPipeAndFailsOnAClosedOne)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::string block(1 << 20, 'x');  // many times a pipe's buffer: EAGAIN and partial writes
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<size_t>(n));
            usleep(received.size() % 65536 < 4096 ? 2000 : 0);  // drain slowly now and then
        }
    });
    EXPECT_EQ(WriteAll(fds[1], block.data(), block.size()), TWriteResult::Written);
    close(fds[1]);
    reader.join();
    EXPECT_EQ(received.size(), block.size());
    close(fds[0]);

    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    const auto previous = signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(WriteAll(fds[1], "abc", 3), TWriteResult::Failed);
    signal(SIGPIPE, previous);
    close(fds[1]);
}

namespace {

// Everything the pseudo-terminal's master side can read within the time, until the child ends.
std::string Drain(int master, int milliseconds)
{
    std::string out;
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, milliseconds) <= 0)
            break;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace

// Every signal whose default action ends the process, and a second termination signal (the
// first only asks the show to end): the terminal is put back, then the process dies of it.
TEST(Terminal, EveryFatalSignalRestoresModesAndScreenThenKillsAsBefore)
{
    struct TCase {
        int Signal;
        int Times;
    };
    std::vector<TCase> cases = {{SIGTERM, 2}, {SIGINT, 2}, {SIGHUP, 2}};
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGQUIT, SIGUSR1,
                          SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR, SIGSTKFLT})
        cases.push_back({sig, 1});
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        cases.push_back({sig, 1});
    for (const TCase c : cases) {
        const int sig = c.Signal;
        SCOPED_TRACE(strsignal(sig));
        int master = -1;
        const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            // The sanitizers' own fault handlers would be chained to and end the process their
            // way; the default action is what is asked of here.
            signal(sig, SIG_DFL);
            InstallSignalHandlers();
            TTerminal terminal;
            if (!terminal.Open())
                _exit(3);
            terminal.SetRawInput(true);
            terminal.SetRestoreSequence("\x1b[?1049l\x1b[?25h");
            termios modes{};
            tcgetattr(STDIN_FILENO, &modes);
            if ((modes.c_lflag & (ICANON | ECHO)) != 0)
                _exit(4);
            terminal.Write("\x1b[?1049h\x1b[?25lraw\n", 19);
            for (int i = 0; i < c.Times; ++i)
                raise(sig);
            _exit(TerminationRequested() ? 6 : 5);
        }
        const std::string out = Drain(master, 20000);  // until the child ends; slow under load
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), sig);
        ASSERT_NE(out.find("raw"), std::string::npos);
        EXPECT_NE(out.find("\x1b[?1049l\x1b[?25h", out.find("raw")), std::string::npos);
        termios after{};
        ASSERT_EQ(tcgetattr(master, &after), 0);
        EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
        close(master);
    }
}

// One who started the show with a signal ignored (nohup, a background job) keeps it ignored.
TEST(Terminal, SignalIgnoredAtTheStartStaysIgnored)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGUSR1, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        InstallSignalHandlers();
        raise(SIGUSR1);
        raise(SIGHUP);
        _exit(TerminationRequested() ? 5 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A terminal whose output is stopped (Ctrl-S) holds a write up as long as it likes, until the
// show is asked to end: then the write gives up half a second later, and the handler's restore
// gives up too instead of keeping a dying process alive.
TEST(Terminal, StalledTerminalHoldsWritesOnlyUntilHalfASecondAfterATerminationSignal)
{
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstallSignalHandlers();
        TTerminal terminal;
        if (!terminal.Open())
            _exit(3);
        tcflow(STDOUT_FILENO, TCOOFF);
        const std::string frame(4096, 'x');
        // Stopped and not asked to end: still waiting after a while.
        std::thread late([] {
            usleep(300000);
            kill(getpid(), SIGTERM);
        });
        const int64_t start = MonotonicNow();
        const bool written = terminal.Write(frame.data(), frame.size());
        const int64_t waited = (MonotonicNow() - InterruptTime()) / 1000000;
        late.join();
        if (written || terminal.Gone() || MonotonicNow() - start < 300000000)
            _exit(4);
        // Given up 500 ms after the request, give or take the poll's granularity.
        if (waited < 480 || waited >= 700)
            _exit(5);
        terminal.SetRestoreSequence("\x1b[?25h");
        raise(SIGUSR1);
        _exit(6);
    }
    // Today's blocking write would wait for ever: the child is bounded here.
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 300 && done == 0; ++i) {
        done = waitpid(child, &status, WNOHANG);
        usleep(10000);
    }
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "still waiting on the stalled terminal after 3 s";
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGUSR1);
    close(master);
}

TEST(Terminal, SizeChangesAreReportedOnceAndSizedFromTheTerminal)
{
    winsize start{30, 70, 0, 0};
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &start);
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstallSignalHandlers();
        TTerminal terminal;
        int32_t columns = 0;
        int32_t rows = 0;
        if (!terminal.Open() || !terminal.TakeResize() || terminal.TakeResize() ||
            !terminal.GetSize(columns, rows))
            _exit(3);
        const std::string first = "size " + std::to_string(columns) + "x" + std::to_string(rows) + "\n";
        terminal.Write(first.data(), first.size());
        for (int i = 0; i < 500 && !terminal.TakeResize(); ++i)
            usleep(10000);
        terminal.GetSize(columns, rows);
        const std::string second = "resized " + std::to_string(columns) + "x" + std::to_string(rows) + "\n";
        terminal.Write(second.data(), second.size());
        _exit(0);
    }
    std::string out;
    for (int i = 0; i < 100 && out.find("size") == std::string::npos; ++i)
        out += Drain(master, 50);
    EXPECT_NE(out.find("size 70x30"), std::string::npos) << out;
    const winsize bigger{60, 100, 0, 0};
    ioctl(master, TIOCSWINSZ, &bigger);  // the kernel tells the terminal's programs with SIGWINCH
    out += Drain(master, 2000);
    EXPECT_NE(out.find("resized 100x60"), std::string::npos) << out;
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(master);
}
