// TSoundServer: a PulseAudio server of the test's own, with one null sink and a runtime folder
// of its own, so that nothing of the machine's own sound (if it has any) is used or disturbed;
// and a recording of the sink's monitor, each piece timed on arrival. Both processes are
// stopped by their process ids when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class TSoundServer {
public:
    static constexpr int32_t Rate = 44100;

    TSoundServer() = default;
    ~TSoundServer();
    TSoundServer(const TSoundServer&) = delete;
    TSoundServer& operator=(const TSoundServer&) = delete;

    // Starts the server and waits until it answers; the error says what failed.
    bool Start(std::string& error);
    // The environment entries that lead a client to this server.
    std::vector<std::string> ClientEnvironment() const;
    bool StartRecording();
    void StopRecording();

    // Interleaved stereo, as recorded; both fields are complete once the recording stopped.
    std::vector<int16_t> Samples;
    // When the first recorded sample was played, in steady-clock seconds: the earliest time
    // any piece of the recording allows, as no piece arrives before its last sample played.
    double FirstSampleTime = 0;

private:
    void Record(int fd);

    std::string RuntimeDir;
    pid_t Server = -1;
    pid_t Recorder = -1;
    int RecordFd = -1;
    std::thread Reader;
};

// Seconds on the steady clock, the time base of the test.
double SteadySeconds();
