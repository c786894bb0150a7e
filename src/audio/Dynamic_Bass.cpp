#include "audio/Dynamic_Bass.h"

#include "audio/BassState.h"

#include <algorithm>

static_assert(std::atomic<float>::is_always_lock_free,
              "the position is read by the program thread without a lock");

using namespace BassLayer;

namespace {

constexpr DWORD PullFrames = 1024;

TBassMusic* FindMusic(DWORD handle)
{
    for (const auto& m : State().Musics)
        if (m->Handle() == handle)
            return m.get();
    return nullptr;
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
    if (s.Device)
        CloseDevice();
    s.Musics.clear();
    s.Initialised = false;
    return 1;
}

BOOL BASS_Pause() { return PauseDevice(true); }

BOOL BASS_Start() { return PauseDevice(false); }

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
