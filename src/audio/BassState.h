// The audio layer's one state and the seams between its two halves: the library calls
// (Dynamic_Bass.cpp) and the SDL output device with the silencing of the sound libraries' own
// logging (AudioDevice.cpp). Internal to the audio folder.
#pragma once

#include <atomic>

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/BassMusic.h"
#include "audio/Dynamic_Bass.h"
#include "audio/MusicEvents.h"
#include "audio/OutputClock.h"

namespace BassLayer {

struct TBassState {
    bool Loaded = false;
    bool Initialised = false;
    uint32_t Device = 0;              // the SDL device; 0 while on the no-sound device or the silent output
    bool Paused = false;              // BASS_Pause: the output renders nothing until BASS_Start
    std::atomic<float> Volume{1.0f};  // BASS_CONFIG_GVOL_MUSIC, read by the device thread
    bool Silent = false;              // the device is SDL's silent driver: what it plays is never heard
    // The silent output: the frame loop pulls the musics by the show's own clock.
    bool FramePulled = false;
    double PullCarry = 0;  // the fraction of a sample the previous frame's pull left over
    std::vector<std::unique_ptr<TBassMusic>> Musics;
    std::vector<float> Mix;      // the device thread's per-music buffer
    std::vector<float> Scratch;  // where time-only pulls render
    DWORD NextMusic = 1;
    DWORD NextSync = 1;

    // The device thread's events, its count of frames handed over, and when it handed them.
    TMusicEvents Events;
    uint64_t Handed = 0;  // the device thread's alone while it runs
    TOutputClock Output{TBassMusic::SampleRate};
    uint64_t Delay = 0;  // frames between handing a sample over and hearing it
    uint64_t Heard = 0;  // the program thread's latest reading, which never goes back

    // Locks the device for good: see AudioDevice.cpp.
    ~TBassState();
};

// The one state, made on first use and freed at process exit.
inline TBassState& State()
{
    static TBassState state;
    return state;
}

// Changes to the music list and to a music's syncs wait until the device thread is between
// two buffers.
class TDeviceLock {
public:
    TDeviceLock();
    ~TDeviceLock();
    TDeviceLock(const TDeviceLock&) = delete;
    TDeviceLock& operator=(const TDeviceLock&) = delete;

private:
    uint32_t Device;
};

// Opens the default output and starts it playing the musics; false when there is none.
bool OpenDevice();
// Stops and closes the output, waiting for the device thread to leave its callback.
void CloseDevice();
// Holds the output where it is, or lets it go on; false without an output device.
bool PauseDevice(bool paused);
// The output frame heard now, by the monotonic clock, `ahead` seconds later.
uint64_t HeardSample(double ahead);

}  // namespace BassLayer
