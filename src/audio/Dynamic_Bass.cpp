#include "audio/Dynamic_Bass.h"

#include "audio/BassMusic.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

HMUSIC MusicHandle = 0;
std::atomic<float> MusicPosition{0.0f};
static_assert(std::atomic<float>::is_always_lock_free,
              "the position is read by the program thread without a lock");

namespace {

// Device buffers: 1024 frames (23 ms) keeps the picture, which follows the rows as they are
// rendered, close to the sound. SDL's silent dummy driver paces its buffers by sleeping
// whole milliseconds plus its own overhead, about 0.6 ms per buffer: with 2048 frames the
// show's clock runs 0.3 % slow there instead of 1.6 %. (Buffers that are not a power of two
// drift by far more.)
constexpr int DeviceFrames = 1024;
constexpr int DummyDeviceFrames = 2048;
constexpr DWORD PullFrames = 1024;

struct TBassState {
    bool Loaded = false;
    bool Initialised = false;
    SDL_AudioDeviceID Device = 0;  // 0 while on the no-sound device
    bool Paused = false;           // BASS_Pause: the device plays nothing until BASS_Start
    std::vector<std::unique_ptr<TBassMusic>> Musics;
    std::vector<float> Mix;      // the device thread's per-music buffer
    std::vector<float> Scratch;  // where time-only pulls render
    DWORD NextMusic = 1;
    DWORD NextSync = 1;

    // The show never stops its music, so this runs at process exit with the device thread
    // still rendering. Locking the device waits out a render in progress and keeps the next
    // one from starting while the musics are freed; the lock is never released, as the
    // process is ending.
    ~TBassState()
    {
        if (Device)
            SDL_LockAudioDevice(Device);
    }
};

TBassState& State()
{
    static TBassState state;
    return state;
}

TBassMusic* FindMusic(DWORD handle)
{
    for (const auto& m : State().Musics)
        if (m->Handle() == handle)
            return m.get();
    return nullptr;
}

// Changes to the music list and to a music's syncs wait until the device thread is between
// two buffers.
class TDeviceLock {
public:
    TDeviceLock() : Device(State().Device)
    {
        if (Device)
            SDL_LockAudioDevice(Device);
    }
    ~TDeviceLock()
    {
        if (Device)
            SDL_UnlockAudioDevice(Device);
    }
    TDeviceLock(const TDeviceLock&) = delete;
    TDeviceLock& operator=(const TDeviceLock&) = delete;

private:
    SDL_AudioDeviceID Device;
};

// While SDL probes its back-ends (ALSA, PulseAudio, PipeWire ...), their libraries write
// complaints straight to file descriptor 2; for that span it points at /dev/null.
class TQuietStderr {
public:
    TQuietStderr()
    {
        std::fflush(stderr);
        Saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (Saved >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
    }
    ~TQuietStderr()
    {
        std::fflush(stderr);
        if (Saved >= 0) {
            dup2(Saved, STDERR_FILENO);
            close(Saved);
        }
    }
    TQuietStderr(const TQuietStderr&) = delete;
    TQuietStderr& operator=(const TQuietStderr&) = delete;

private:
    int Saved = -1;
};

void SilentSdlLog(void*, int, SDL_LogPriority, const char*) {}
extern "C" void SilentAlsaLog(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports later trouble (an underrun, a vanished device) through its error handler,
// which prints by default; SDL loads the same library, so the handler set here holds for it.
void SilenceAlsa()
{
    using THandler = void (*)(const char*, int, const char*, int, const char*, ...);
    static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return;
    if (auto set = reinterpret_cast<int (*)(THandler)>(dlsym(library, "snd_lib_error_set_handler")))
        set(&SilentAlsaLog);
}

void DeviceCallback(void*, Uint8* stream, int length)
{
    TBassState& s = State();
    auto* out = reinterpret_cast<float*>(stream);
    const auto frames = static_cast<DWORD>(static_cast<size_t>(length) / (2 * sizeof(float)));
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    const auto mixFrames = static_cast<DWORD>(s.Mix.size() / 2);
    for (const auto& music : s.Musics) {
        music->SetHeard(true);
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

// silent: SDL's dummy driver, which plays in real time and sounds nothing, whatever
// SDL_AUDIODRIVER asks for.
bool OpenDevice(bool silent)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the show handles its own signals
    SDL_LogSetOutputFunction(&SilentSdlLog, nullptr);
    SilenceAlsa();
    TQuietStderr quiet;
    if (silent)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (silent)
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (started != 0)
        return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    const int frames = driver && std::strcmp(driver, "dummy") == 0 ? DummyDeviceFrames : DeviceFrames;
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
    SDL_PauseAudioDevice(device, 0);
    return true;
}

}  // namespace

bool LoadBass(const std::string&)
{
    State().Loaded = true;
    return true;
}

void UnloadBass()
{
    if (State().Loaded)
        BASS_Free();
    State().Loaded = false;
}

bool BassLoaded() { return State().Loaded; }

DWORD BASS_GetVersion() { return BassInterfaceVersion; }

BOOL BASS_Init(int32_t device, DWORD freq, DWORD, void*, const void*)
{
    TBassState& s = State();
    if (s.Initialised || freq != static_cast<DWORD>(TBassMusic::SampleRate) || device < BassSilentDevice)
        return 0;
    if (device != 0 && !OpenDevice(device == BassSilentDevice))
        return 0;
    s.Initialised = true;
    return 1;
}

BOOL BASS_Free()
{
    TBassState& s = State();
    if (!s.Initialised)
        return 0;
    if (s.Device) {
        TQuietStderr quiet;
        SDL_CloseAudioDevice(s.Device);  // waits for the device thread to leave its callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.Device = 0;
    }
    s.Paused = false;
    s.Musics.clear();
    s.Initialised = false;
    return 1;
}

HMUSIC BASS_MusicLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD, DWORD)
{
    TBassState& s = State();
    if (!s.Initialised || !mem || !file || length == 0)
        return 0;
    auto music = TBassMusic::Load(static_cast<const uint8_t*>(file) + offset, length, s.NextMusic);
    if (!music)
        return 0;
    ++s.NextMusic;
    const HMUSIC handle = music->Handle();
    TDeviceLock lock;
    s.Musics.push_back(std::move(music));
    return handle;
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    TDeviceLock lock;
    TBassMusic* music = FindMusic(handle);
    if (!music)
        return 0;
    music->Play(restart != 0);
    return 1;
}

HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user)
{
    TDeviceLock lock;
    TBassMusic* music = FindMusic(handle);
    if (!music)
        return 0;
    const HSYNC sync = music->AddSync(type, param, proc, user, State().NextSync);
    if (sync)
        ++State().NextSync;
    return sync;
}

BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync)
{
    TDeviceLock lock;
    TBassMusic* music = FindMusic(handle);
    return music != nullptr && music->RemoveSync(sync) ? 1 : 0;
}

BOOL BASS_Pause()
{
    TBassState& s = State();
    if (!s.Initialised)
        return 0;
    if (s.Device)
        SDL_PauseAudioDevice(s.Device, 1);  // once it returns, the device thread renders no more
    s.Paused = true;
    return 1;
}

BOOL BASS_Start()
{
    TBassState& s = State();
    if (!s.Initialised)
        return 0;
    s.Paused = false;
    if (s.Device)
        SDL_PauseAudioDevice(s.Device, 0);
    return 1;
}

DWORD BASS_ChannelIsActive(DWORD handle)
{
    TDeviceLock lock;
    const TBassMusic* music = FindMusic(handle);
    return music != nullptr && music->Playing() ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED;
}

DWORD RenderMusic(HMUSIC handle, float* buffer, DWORD frames)
{
    TBassState& s = State();
    TBassMusic* music = s.Device && !s.Paused ? nullptr : FindMusic(handle);
    if (!music)
        return 0;
    music->SetHeard(buffer != nullptr);
    if (buffer)
        return music->Render(buffer, frames);
    s.Scratch.resize(2 * static_cast<size_t>(PullFrames));
    DWORD done = 0;
    while (done < frames) {
        const DWORD n = std::min(PullFrames, frames - done);
        const DWORD got = music->Render(s.Scratch.data(), n);
        done += got;
        if (got < n)
            break;
    }
    return done;
}

void MusicSync(HSYNC, DWORD, DWORD data, void*)
{
    MusicPosition.store(MusicPositionOf(data), std::memory_order_relaxed);
}
