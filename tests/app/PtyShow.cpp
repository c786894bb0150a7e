/*
 * Runs a program on a pseudo-terminal and gathers what it writes in Output, which the waits search
 * and pyte replays into a screen. Start makes two processes: Child, the session leader, and below
 * it Program, the job itself. Signal aims at Program, while the end and its status are taken from
 * Child, which ends as Program did. Output grows only while a method reads, so a caller must keep
 * reading or the program can block on a full terminal. RunWithoutTerminal works over plain pipes
 * and shares just the timed reading.
 */
#include "PtyShow.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TestPaths.h"

namespace {

using TClockType = std::chrono::steady_clock;

// Never below zero, because poll takes a negative timeout as a wait without end. Fractions are
// dropped: with 0.9 ms to go this returns 0.
int Remaining(TClockType::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClockType::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Appends what fd has within the time, at most limit bytes; false at end of file.
bool ReadSome(int fd, std::string& out, int milliseconds, size_t limit = 8192)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0)
        return true;
    char buffer[8192];
    const ssize_t n = read(fd, buffer, std::min(limit, sizeof buffer));
    // Once the program's side is closed, Linux fails a read of the master with EIO, which counts
    // as end of file; an interrupted read may be tried again.
    if (n <= 0)
        return n < 0 && errno == EINTR;
    out.append(buffer, static_cast<size_t>(n));
    return true;
}

// What a shell does with a command: the program runs in a process group of its own, in front
// on the terminal, and its parent stays in the session. Only so do stop signals stop it: the
// kernel drops them for a group without such a parent (an orphaned group). This process then
// waits and ends as the program did.
[[noreturn]] void RunAsForegroundJob(const std::string& program, const std::vector<std::string>& arguments,
                                     int tellPid)
{
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);  // taking the terminal from the background would stop it
        tcsetpgrp(STDIN_FILENO, getpid());
        // An ignored signal stays ignored across exec, so the default must be back before the
        // program starts.
        signal(SIGTTOU, SIG_DFL);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // A hang-up reaches the session leader too; the job decides for itself.
    signal(SIGHUP, SIG_IGN);
    [[maybe_unused]] const ssize_t told = write(tellPid, &job, sizeof job);
    close(tellPid);
    int status = 0;
    // Without WUNTRACED a stopped job does not end this wait, so the leader stays while it is
    // stopped.
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    // Dying of the same signal lets WaitExit report a signal and not an exit code. SIGHUP, ignored
    // above, needs its default back for that.
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
}

}  // namespace

TPtyShow::~TPtyShow()
{
    // WaitExit sets Child to -1 once it has the status, so a collected process gets no signal.
    // Only Child is waited for: Program is the leader's child.
    if (Child > 0 && Running()) {
        kill(Program, SIGKILL);
        kill(Child, SIGKILL);
        waitpid(Child, nullptr, 0);
    }
    if (Master >= 0)
        close(Master);
}

bool TPtyShow::Start(const std::string& program, const std::string& directory, int columns, int rows,
                     const std::vector<std::string>& environment, const std::string& preface,
                     const std::vector<std::string>& arguments)
{
    Columns = columns;
    Rows = rows;
    // A fresh pseudo-terminal's own modes, as a terminal window starts with them.
    int probeMaster = -1;
    int probeSlave = -1;
    // A throwaway terminal yields the modes before any program can change them; forkpty below
    // starts the real one with the same set.
    if (openpty(&probeMaster, &probeSlave, nullptr, nullptr, nullptr) != 0)
        return false;
    tcgetattr(probeSlave, &StartModes);
    close(probeSlave);
    close(probeMaster);

    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    int pid[2];
    if (pipe(pid) != 0)
        return false;
    Child = forkpty(&Master, nullptr, &StartModes, &size);
    if (Child < 0)
        return false;
    if (Child == 0) {
        close(pid[0]);
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));  // the copy in this child lives until exec
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (!preface.empty() && write(STDOUT_FILENO, preface.data(), preface.size()) < 0)
            _exit(125);
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        RunAsForegroundJob(program, arguments, pid[1]);
    }
    // With this write end still open, the read below would hang if the child ended before sending
    // an id. As it is, read returns 0 and Child stands in for Program.
    close(pid[1]);
    if (read(pid[0], &Program, sizeof Program) != sizeof Program)
        Program = Child;
    close(pid[0]);
    return true;
}

bool TPtyShow::WaitFor(const std::string& text, int milliseconds)
{
    const auto deadline = TClockType::now() + std::chrono::milliseconds(milliseconds);
    while (Output.find(text) == std::string::npos) {
        if (Remaining(deadline) == 0 || !Read(Remaining(deadline)))
            return Output.find(text) != std::string::npos;
    }
    return true;
}

void TPtyShow::Pump(int milliseconds)
{
    const auto deadline = TClockType::now() + std::chrono::milliseconds(milliseconds);
    while (Remaining(deadline) > 0 && Read(Remaining(deadline))) {
    }
}

bool TPtyShow::Read(int milliseconds, size_t limit)
{
    constexpr std::string_view request = "\x1b[5n";
    // A request may be split between two reads, so the search starts three bytes back: with 100
    // bytes held, at 97. One that was already whole starts at 96 or earlier and is not answered
    // twice.
    const size_t from = Output.size() >= request.size() ? Output.size() - request.size() + 1 : 0;
    const bool open = ReadSome(Master, Output, milliseconds, limit);
    for (size_t at = Output.find(request, from); AnswersStatus && at != std::string::npos;
         at = Output.find(request, at + 1))
        Type("\x1b[0n");
    return open;
}

bool TPtyShow::ReadSlowly(const std::string& text, size_t from, int milliseconds, size_t burst,
                          int intervalMs)
{
    const auto deadline = TClockType::now() + std::chrono::milliseconds(milliseconds);
    auto next = TClockType::now();
    while (Output.find(text, from) == std::string::npos) {
        if (TClockType::now() >= deadline)
            return false;
        std::this_thread::sleep_until(next);
        next += std::chrono::milliseconds(intervalMs);
        // One burst: what the link carries in one interval, read as it comes.
        for (size_t got = 0; got < burst;) {
            const size_t before = Output.size();
            // Does not wait, and asks only for the rest of the burst: after 60 bytes of 100, at
            // most 40 more.
            if (!Read(0, burst - got))
                return Output.find(text, from) != std::string::npos;
            if (Output.size() == before)
                break;
            got += Output.size() - before;
        }
    }
    return true;
}

void TPtyShow::Type(const std::string& keys)
{
    [[maybe_unused]] const ssize_t n = write(Master, keys.data(), keys.size());
}

void TPtyShow::Signal(int sig) { kill(Program, sig); }

void TPtyShow::HangUp()
{
    close(Master);
    // Keeps the destructor from closing it again. Since poll ignores a negative descriptor, later
    // reads just run out their time.
    Master = -1;
}

bool TPtyShow::Running()
{
    if (Child <= 0)
        return false;
    siginfo_t info{};
    // WNOWAIT leaves an ended child uncollected, so WaitExit can still fetch its status; si_pid
    // stays 0 while the child lives.
    return waitid(P_PID, static_cast<id_t>(Child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

bool TPtyShow::Stopped() const
{
    if (Child <= 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(Program) + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (name) state ...: the name may hold anything, so the state follows the last ')'.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

std::string TPtyShow::WaitChannel() const
{
    std::ifstream wchan("/proc/" + std::to_string(Program) + "/wchan");
    std::string channel;
    std::getline(wchan, channel);
    return channel == "0" ? "" : channel;
}

bool TPtyShow::WaitExit(int milliseconds, int& status)
{
    const auto deadline = TClockType::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const pid_t done = waitpid(Child, &status, WNOHANG);
        if (done == Child) {
            // A collected id may be reused, so Running and the destructor must not touch it.
            Child = -1;
            Pump(50);  // what was still on its way
            return true;
        }
        if (Remaining(deadline) == 0)
            return false;
        // Reading between the checks matters: a program blocked on a full terminal buffer would
        // never get to its end.
        if (!ReadSome(Master, Output, 20))
            usleep(10000);  // the terminal closed; wait for the process itself
    }
}

termios TPtyShow::Modes() const
{
    termios modes{};
    tcgetattr(Master, &modes);
    return modes;
}

std::string TPtyShow::Screen() const { return Play("screen"); }

std::string TPtyShow::State(bool titleStack) const { return Play(titleStack ? "state" : "state nostack"); }

std::string TPtyShow::Play(const std::string& arguments) const
{
    // One file per show: several may be played at once.
    const std::string path = TempFile("pty-output." + std::to_string(getpid()) + "." +
                                      std::to_string(reinterpret_cast<uintptr_t>(this)));
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is played.
    std::ofstream(path, std::ios::binary) << Output;
    // The first word goes before the size and the rest after the path: "state nostack" at 80 by 25
    // becomes state, 80, 25, the path, nostack.
    const size_t mode = arguments.find(' ');
    std::string screen =
        PyteCheck(arguments.substr(0, mode) + " " + std::to_string(Columns) + " " + std::to_string(Rows) +
                  " " + path + (mode == std::string::npos ? "" : arguments.substr(mode)));
    std::remove(path.c_str());
    return screen;
}

void TPtyShow::Resize(int columns, int rows)
{
    // Later replays use the new size for all of Output, even what was written before the change.
    Columns = columns;
    Rows = rows;
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(Master, TIOCSWINSZ, &size);
}

std::string TPtyShow::Cells() const
{
    const std::string path = TempFile("pty-cells." + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << Output;
    std::string cells =
        PyteCheck("cells " + std::to_string(Columns) + " " + std::to_string(Rows) + " " + path);
    std::remove(path.c_str());
    return cells;
}

TDetachedRun RunWithoutTerminal(const std::string& program, const std::string& directory, int milliseconds)
{
    TDetachedRun run;
    int out[2];
    int in[2];
    if (pipe(out) != 0 || pipe(in) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(in[1]);
        close(out[0]);
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    // If this process kept a write end, the reads below would never meet end of file.
    close(out[1]);
    const auto deadline = TClockType::now() + std::chrono::milliseconds(milliseconds);
    while (Remaining(deadline) > 0 && ReadSome(out[0], run.Output, Remaining(deadline))) {
    }
    for (;;) {
        if (waitpid(child, &run.Status, WNOHANG) == child) {
            run.Finished = true;
            break;
        }
        if (Remaining(deadline) == 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            break;
        }
        usleep(10000);
    }
    // Held open until now so that a program reading standard input waits and does not meet end of
    // file.
    close(in[1]);
    close(out[0]);
    return run;
}

bool SameModes(const termios& a, const termios& b)
{
    // Flag words are compared whole; of the control characters only the two that rule how raw
    // reads return count.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}
