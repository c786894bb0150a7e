// The output half of the audio layer: the SDL device that plays the musics on its own thread,
// and the silencing of what SDL and the sound libraries below it would print.
#include "audio/BassState.h"
#include "platform/Clocks.h"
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

// Device buffers: 1024 frames (23 ms). The picture follows what is heard, so the buffer adds
// to the sound's delay, not to the distance between sound and picture. SDL's silent dummy driver
// paces its buffers by sleeping whole milliseconds plus its own overhead, about 0.6 ms per
// buffer: with 2048 frames it keeps closer to the wall clock than with fewer. (Buffers that
// are not a power of two drift by far more.)
constexpr int DeviceFrames = 1024;
constexpr int DummyDeviceFrames = 2048;
// What a sample waits for from the callback that hands it over until it is heard: SDL2 does
// not say, so this is PulseAudio's for our stream (17.4 ms buffer and 4 ms sink latency, as
// `pactl list sink-inputs` shows it), the buffer being where SDL writes each callback's
// frames at once. SDL's silent driver plays each buffer from its callback on.
constexpr double OutputLatencySeconds = 0.0214;

void SilentSdlLog(void*, int, SDL_LogPriority, const char*) {}
// The events go to the program thread stamped with the output sample they begin at; the
// stamp of this hand-over tells it when that sample is heard.
void DeviceCallback(void*, Uint8* stream, int length)
{
    TBassState& s = State();
    const int64_t now = MonotonicNow();
    auto* out = reinterpret_cast<float*>(stream);
    const auto frames = static_cast<DWORD>(static_cast<size_t>(length) / (2 * sizeof(float)));
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    const auto mixFrames = static_cast<DWORD>(s.Mix.size() / 2);
    const float volume = s.Volume.load(std::memory_order_relaxed);
    for (const auto& music : s.Musics) {
        music->SetHeard(!s.Silent);
        for (DWORD done = 0; done < frames && music->Playing();) {
            const DWORD n = std::min(mixFrames, frames - done);
            const DWORD got = music->Render(s.Mix.data(), n, &s.Events, s.Handed + done);
            float* o = out + 2 * static_cast<size_t>(done);
            for (size_t i = 0; i < 2 * static_cast<size_t>(got); ++i)
                o[i] += volume * s.Mix[i];
            done += n;
        }
    }
    s.Output.Stamp(s.Handed, frames, now);
    s.Handed += frames;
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

bool OpenDevice()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the show handles its own signals
    SDL_LogSetOutputFunction(&SilentSdlLog, nullptr);
    QuietSoundLibraries();
    // While SDL probes its back-ends (ALSA, PulseAudio, PipeWire ...), their libraries write
    // complaints straight to the standard error stream.
    const TQuietStandardError quiet;
    const TSignalsToProgramThread signalsStayOut;  // the device's threads take none
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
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
    TBassState& s = State();
    s.Mix.assign(2 * static_cast<size_t>(frames), 0.0f);
    s.Device = device;
    s.Silent = dummy;
    s.Handed = s.Heard = 0;
    s.Output.Reset();
    s.Events.Clear();
    s.Delay = dummy ? 0 : static_cast<uint64_t>(OutputLatencySeconds * have.freq);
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
// and the show's clock stands still. The silent output is held by not pulling it.
bool PauseDevice(bool paused)
{
    TBassState& s = State();
    if (s.Device == 0 && !s.FramePulled)
        return false;
    if (s.Device)
        SDL_PauseAudioDevice(s.Device, paused ? 1 : 0);
    s.Paused = paused;
    return true;
}

uint64_t HeardSample(double ahead)
{
    TBassState& s = State();
    const int64_t at = MonotonicNow() + static_cast<int64_t>(ahead * 1e9);
    s.Heard = std::max(s.Heard, s.Output.HeardAt(at, s.Delay));
    return s.Heard;
}

}  // namespace BassLayer
