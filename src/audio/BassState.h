// The audio layer's one state and the seams between its two halves: the library calls
// (Dynamic_Bass.cpp) and the SDL output device with the silencing of the sound libraries' own
// logging (AudioDevice.cpp). Internal to the audio folder.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/BassMusic.h"
#include "audio/Dynamic_Bass.h"

namespace BassLayer {

struct TBassState {
    bool Loaded = false;
    bool Initialised = false;
    uint32_t Device = 0;  // the SDL device; 0 while on the no-sound device
    bool Paused = false;  // BASS_Pause: the device renders nothing until BASS_Start
    bool Silent = false;  // the device is SDL's silent driver: what it plays is never heard
    std::vector<std::unique_ptr<TBassMusic>> Musics;
    std::vector<float> Mix;      // the device thread's per-music buffer
    std::vector<float> Scratch;  // where time-only pulls render
    DWORD NextMusic = 1;
    DWORD NextSync = 1;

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
// silent: SDL's dummy driver instead, which keeps time and sounds nothing, whatever
// SDL_AUDIODRIVER asks for.
bool OpenDevice(bool silent);
// Stops and closes the output, waiting for the device thread to leave its callback.
void CloseDevice();
// Holds the output where it is, or lets it go on; false without an output device.
bool PauseDevice(bool paused);

}  // namespace BassLayer
