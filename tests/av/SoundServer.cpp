/*
 * Runs a private sound server and its recorder as child processes and turns the recorder's output
 * into timed 16-bit samples. Start makes the runtime folder that Spawn hands to each child, so it
 * has to succeed before a client or a recording can reach the server. StartRecording joins the
 * recorder to a reader thread through a pipe, and StopRecording ends that thread by ending the
 * recorder. Samples and FirstSampleTime are written by the thread without a lock, so they may be
 * read only after StopRecording has joined it.
 */
#include "av/SoundServer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char SinkName[] = "tarvo_av";

// Runs a program with the runtime folder as its own, standard output to `out` (or nowhere).
pid_t Spawn(const std::string& runtimeDir, const std::vector<std::string>& argv, int out = -1)
{
    const pid_t pid = fork();
    // The parent leaves here, also with -1 when the fork failed; Stop ignores such an id.
    if (pid != 0)
        return pid;
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    setenv("HOME", runtimeDir.c_str(), 1);  // where the server keeps its cookie
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(out >= 0 ? out : null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when the program could not be run. Start reads 127 as "not installed", and
    // _exit skips the exit handlers and buffers copied from the parent.
    _exit(127);
}

void Stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    // Up to 200 waits of 10 ms give the process about 2 s to end by itself. Once it is reaped
    // here, the next waitpid returns -1 and not 0, so SIGKILL goes only to a process still
    // running.
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        usleep(10000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

}  // namespace

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TSoundServer::~TSoundServer()
{
    // The folder goes last, after the processes that use it.
    StopRecording();
    Stop(Server);
    if (!RuntimeDir.empty())
        std::filesystem::remove_all(RuntimeDir);
}

bool TSoundServer::Start(std::string& error)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/tarvo-av-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = "no runtime folder";
        return false;
    }
    RuntimeDir = pattern;
    Server = Spawn(RuntimeDir, {"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                                std::string("--load=module-null-sink sink_name=") + SinkName,
                                "--load=module-native-protocol-unix"});
    for (int i = 0; i < 100; ++i) {
        pid_t probe = Spawn(RuntimeDir, {"pactl", "info"});
        int status = 0;
        waitpid(probe, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return true;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            error = "pactl is not installed";
            return false;
        }
        if (waitpid(Server, &status, WNOHANG) == Server) {
            // This waitpid has reaped the server, so its id may be reused; -1 keeps the destructor
            // from signalling a stranger.
            Server = -1;
            error = "pulseaudio did not start (is it installed?)";
            return false;
        }
        usleep(50000);
    }
    error = "pulseaudio did not answer";
    return false;
}

std::vector<std::string> TSoundServer::ClientEnvironment() const
{
    return {"XDG_RUNTIME_DIR=" + RuntimeDir, "SDL_AUDIODRIVER=pulseaudio"};
}

bool TSoundServer::StartRecording()
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    // Small pieces, so that each arrives soon after it played and times the recording well.
    Recorder = Spawn(RuntimeDir,
                     {"parec", "-d", std::string(SinkName) + ".monitor", "--raw", "--format=s16le",
                      "--rate=44100", "--channels=2", "--latency-msec=5"},
                     pipeFds[1]);
    // With the parent's copy of the write end closed, the recorder's exit gives the reader its end
    // of file; otherwise the join in StopRecording would wait forever.
    close(pipeFds[1]);
    RecordFd = pipeFds[0];
    Samples.clear();
    FirstSampleTime = 1e300;
    Reader = std::thread([this] { Record(RecordFd); });
    return Recorder > 0;
}

void TSoundServer::StopRecording()
{
    Stop(Recorder);
    if (Reader.joinable())
        Reader.join();
    if (RecordFd >= 0)
        close(RecordFd);
    RecordFd = -1;
}

void TSoundServer::Record(int fd)
{
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        const double now = SteadySeconds();
        bytes.insert(bytes.end(), buffer, buffer + n);
        const double frames = static_cast<double>(bytes.size() / 4);
        // Each piece gives an estimate: 44100 frames received by 12.5 s put the first at 11.5 s. A
        // late piece only makes its own estimate later, so the minimum is the closest.
        FirstSampleTime = std::min(FirstSampleTime, now - frames / Rate);
    }
    Samples.resize(bytes.size() / 2);
    // Low byte first: 0xFE, 0xFF becomes 0xFFFE, which is -2.
    for (size_t i = 0; i < Samples.size(); ++i)
        Samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}
