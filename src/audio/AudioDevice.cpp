// The output half of the audio layer: the SDL device that plays the musics on its own thread,
// and the silencing of what SDL and the sound libraries below it would print.
#include "audio/BassState.h"
#include "platform/QuietLibraries.h"
#include "platform/Signals.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace BassLayer {

static_assert(std::is_same_v<SDL_AudioDeviceID, uint32_t>, "the state keeps the device id as uint32_t");

namespace {

// Device buffers: 1024 frames (23 ms) keeps the picture, which follows the rows as they are
// rendered, close to the sound. SDL's silent dummy driver has no sound card to pace it: it
// sleeps between buffers by its own reckoning, and with 2048 frames the show's clock runs
// about 0.7 % fast there, the least drift of the sizes tried. (Buffers that are not a power
// of two drift by far more.)
constexpr int DeviceFrames = 1024;
constexpr int DummyDeviceFrames = 2048;

void SilentSdlLog(void*, int, SDL_LogPriority, const char*) {}
void DeviceCallback(void*, Uint8* stream, int length)
{
    TBassState& s = State();
    auto* out = reinterpret_cast<float*>(stream);
    const auto frames = static_cast<DWORD>(static_cast<size_t>(length) / (2 * sizeof(float)));
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    const auto mixFrames = static_cast<DWORD>(s.Mix.size() / 2);
    for (const auto& music : s.Musics) {
        music->SetHeard(!s.Silent);
        for (DWORD done = 0; done < frames && music->Playing();) {
            const DWORD n = std::min(mixFrames, frames - done);
            const DWORD got = music->Render(s.Mix.data(), n);
            float* o = out + 2 * static_cast<size_t>(done);
            for (size_t i = 0; i < 2 * static_cast<size_t>(got); ++i)
                o[i] += s.Mix[i];
            done += n;
        }
    }
}

}  // namespace

// The show never stops its music, so this runs at process exit with the device thread
// still rendering. Locking the device waits out a render in progress and keeps the next
// one from starting while the musics are freed; the lock is never released, as the
// process is ending.
TBassState::~TBassState()
{
    if (Device)
        SDL_LockAudioDevice(Device);
}

TDeviceLock::TDeviceLock() : Device(State().Device)
{
    if (Device)
        SDL_LockAudioDevice(Device);
}

TDeviceLock::~TDeviceLock()
{
    if (Device)
        SDL_UnlockAudioDevice(Device);
}

bool OpenDevice(bool silent)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the show handles its own signals
    SDL_LogSetOutputFunction(&SilentSdlLog, nullptr);
    QuietSoundLibraries();
    // While SDL probes its back-ends (ALSA, PulseAudio, PipeWire ...), their libraries write
    // complaints straight to the standard error stream.
    const TQuietStandardError quiet;
    const TSignalsToProgramThread signalsStayOut;  // the device's threads take none
    if (silent)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (silent)
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (started != 0)
        return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool dummy = driver && std::strcmp(driver, "dummy") == 0;
    const int frames = dummy ? DummyDeviceFrames : DeviceFrames;
    SDL_AudioSpec want{};
    want.freq = TBassMusic::SampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(frames);
    want.callback = &DeviceCallback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    State().Mix.assign(2 * static_cast<size_t>(frames), 0.0f);
    State().Device = device;
    State().Silent = dummy;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseDevice()
{
    TBassState& s = State();
    const TQuietStandardError quiet;
    SDL_CloseAudioDevice(s.Device);  // waits for the device thread to leave its callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.Device = 0;
    s.Paused = false;
    s.Silent = false;
}

// SDL calls no callback while its device is paused: nothing renders, so no row is reported
// and the show's clock stands still.
bool PauseDevice(bool paused)
{
    if (State().Device == 0)
        return false;
    SDL_PauseAudioDevice(State().Device, paused ? 1 : 0);
    State().Paused = paused;
    return true;
}

}  // namespace BassLayer
