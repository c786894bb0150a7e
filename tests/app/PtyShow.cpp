#include "PtyShow.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestPaths.h"

namespace {

using TClockType = std::chrono::steady_clock;

int Remaining(TClockType::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClockType::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Appends what fd has within the time; false at end of file.
bool ReadSome(int fd, std::string& out, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0)
        return true;
    char buffer[8192];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0)
        return n < 0 && errno == EINTR;
    out.append(buffer, static_cast<size_t>(n));
    return true;
}

}  // namespace

TPtyShow::~TPtyShow()
{
    if (Child > 0 && Running()) {
        kill(Child, SIGKILL);
        waitpid(Child, nullptr, 0);
    }
    if (Master >= 0)
        close(Master);
}

bool TPtyShow::Start(const std::string& program, const std::string& directory, int columns, int rows,
                     const std::vector<std::string>& environment, const std::vector<std::string>& arguments)
{
    Columns = columns;
    Rows = rows;
    // A fresh pseudo-terminal's own modes, as a terminal window starts with them.
    int probeMaster = -1;
    int probeSlave = -1;
    if (openpty(&probeMaster, &probeSlave, nullptr, nullptr, nullptr) != 0)
        return false;
    tcgetattr(probeSlave, &StartModes);
    close(probeSlave);
    close(probeMaster);

    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    Child = forkpty(&Master, nullptr, &StartModes, &size);
    if (Child < 0)
        return false;
    if (Child == 0) {
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));  // the copy in this child lives until exec
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return true;
}

bool TPtyShow::WaitFor(const std::string& text, int milliseconds)
{
    const auto deadline = TClockType::now() + std::chrono::milliseconds(milliseconds);
    while (Output.find(text) == std::string::npos) {
        if (Remaining(deadline) == 0 || !ReadSome(Master, Output, Remaining(deadline)))
            return Output.find(text) != std::string::npos;
    }
    return true;
}

void TPtyShow::Pump(int milliseconds)
{
    const auto deadline = TClockType::now() + std::chrono::milliseconds(milliseconds);
    while (Remaining(deadline) > 0 && ReadSome(Master, Output, Remaining(deadline))) {
    }
}

void TPtyShow::Type(const std::string& keys)
{
    [[maybe_unused]] const ssize_t n = write(Master, keys.data(), keys.size());
}

void TPtyShow::Signal(int sig) { kill(Child, sig); }

void TPtyShow::HangUp()
{
    close(Master);
    Master = -1;
}

bool TPtyShow::Running()
{
    if (Child <= 0)
        return false;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(Child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

bool TPtyShow::WaitExit(int milliseconds, int& status)
{
    const auto deadline = TClockType::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const pid_t done = waitpid(Child, &status, WNOHANG);
        if (done == Child) {
            Child = -1;
            Pump(50);  // what was still on its way
            return true;
        }
        if (Remaining(deadline) == 0)
            return false;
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

std::string TPtyShow::Screen() const
{
    const std::string path = TempFile("pty-output." + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << Output;
    std::string screen =
        PyteCheck("screen " + std::to_string(Columns) + " " + std::to_string(Rows) + " " + path);
    std::remove(path.c_str());
    return screen;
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
    close(in[1]);
    close(out[0]);
    return run;
}

bool SameModes(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}
