/*
 * Carries out the library calls on the one shared state, finding a music by its handle. A music
 * moves forward in one of three ways: the device thread renders it and queues its events,
 * AdvanceShowClock pulls it on the silent output, or the caller pulls it with RenderMusic, which
 * gives nothing while an output plays. BASS_Init has to succeed before BASS_MusicLoad, whose
 * handle the channel calls then look up under TDeviceLock.
 */
#include "audio/Dynamic_Bass.h"

#include "audio/BassState.h"

#include <algorithm>
#include <cmath>

static_assert(std::atomic<float>::is_always_lock_free,
              "the position is read by the program thread without a lock");

using namespace BassLayer;

namespace {

// Time-only pulls go in steps of this size, so the scratch buffer stays at 2048 floats however
// long the pull: 2500 frames render as 1024, 1024 and 452.
constexpr DWORD PullFrames = 1024;

TBassMusic* FindMusic(DWORD handle)
{
    for (const auto& m : State().Musics)
        if (m->Handle() == handle)
            return m.get();
    return nullptr;
}

// Whether an output plays the musics by itself; otherwise the caller pulls them.
bool OutputPlays()
{
    const TBassState& s = State();
    return (s.Device != 0 || s.FramePulled) && !s.Paused;
}

// Renders `frames` of the music unheard, its events firing as they come.
DWORD Advance(TBassMusic& music, DWORD frames)
{
    TBassState& s = State();
    music.SetHeard(false);
    s.Scratch.resize(2 * static_cast<size_t>(PullFrames));
    DWORD done = 0;
    while (done < frames) {
        const DWORD n = std::min(PullFrames, frames - done);
        const DWORD got = music.Render(s.Scratch.data(), n);
        done += got;
        // A short count means the music has ended or is not playing. Without this exit the loop
        // would spin on results of 0.
        if (got < n)
            break;
    }
    return done;
}

void PullSilentOutput(double frameMilliseconds)
{
    TBassState& s = State();
    // Whole samples are rendered and the fraction is carried, so rounding does not add up to
    // drift. Frames of 16 ms make 705.6 samples: the first renders 705 and keeps 0.6, the next
    // reaches 706.2 and renders 706.
    const double exact = s.PullCarry + frameMilliseconds * TBassMusic::SampleRate / 1000.0;
    const double whole = std::floor(exact);
    s.PullCarry = exact - whole;
    for (const auto& music : s.Musics)
        Advance(*music, static_cast<DWORD>(whole));
}

void DeliverHeardEvents(double frameMilliseconds)
{
    TBassState& s = State();
    // Half the frame, in seconds: a 20 ms frame looks 0.01 s ahead.
    const uint64_t heard = HeardSample(frameMilliseconds / 2000.0);
    for (const TMusicEvent* event = s.Events.Front(); event && event->Sample <= heard;
         event = s.Events.Front()) {
        if (const TBassMusic* music = FindMusic(event->Music))
            music->Fire(*event);
        // The event still lies in its queue slot while Fire reads it; popped earlier, the slot
        // could be overwritten by the device thread.
        s.Events.Pop();
    }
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
    if (device != 0 && device != BassSilentDevice && !OpenDevice())
        return 0;
    // Set only once the device has opened, so a failed open leaves the layer uninitialised and
    // BASS_Init can be tried again.
    s.FramePulled = device == BassSilentDevice;
    s.PullCarry = 0;
    s.Initialised = true;
    return 1;
}

BOOL BASS_Free()
{
    TBassState& s = State();
    if (!s.Initialised)
        return 0;
    // The device thread must have left its callback first: it renders the musics and pushes into
    // the queue, and Clear allows neither side to be running.
    if (s.Device)
        CloseDevice();
    s.Events.Clear();
    s.Musics.clear();
    s.FramePulled = false;
    s.Paused = false;
    s.Initialised = false;
    return 1;
}

BOOL BASS_SetConfig(DWORD option, DWORD value)
{
    if (option != BASS_CONFIG_GVOL_MUSIC || value > BassFullVolume)
        return 0;
    State().Volume.store(static_cast<float>(value) / static_cast<float>(BassFullVolume),
                         std::memory_order_relaxed);
    return 1;
}

DWORD BASS_GetConfig(DWORD option)
{
    if (option != BASS_CONFIG_GVOL_MUSIC)
        return ~DWORD{0};
    // Rounded, not truncated: a volume such as 1 / 10000 has no exact float, and a product just
    // below the whole number would come back one too small.
    return static_cast<DWORD>(std::lround(State().Volume.load(std::memory_order_relaxed) * BassFullVolume));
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
    // A number is used up only by a music that loaded.
    ++s.NextMusic;
    const HMUSIC handle = music->Handle();
    // Taken after the load, so the device thread is not held up while the module is parsed, only
    // while the list changes.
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
    // One counter serves all musics, so a sync handle is not shared between two of them.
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
    TBassMusic* music = OutputPlays() ? nullptr : FindMusic(handle);
    if (!music)
        return 0;
    // A pull on the held device moves the music on from what the device has queued: the
    // events still waiting to be heard report a place the music has left (a jump), and the
    // device thread adds none while it is held.
    TBassState& s = State();
    if (s.Device && s.Paused)
        s.Events.Clear();
    if (!buffer)
        return Advance(*music, frames);
    // An earlier time-only pull may have switched interpolation off; samples handed to the caller
    // need it back.
    music->SetHeard(true);
    return music->Render(buffer, frames);
}

void AdvanceShowClock(double frameMilliseconds)
{
    const TBassState& s = State();
    // A paused silent output does nothing here, since its Device is 0. A paused device still
    // delivers, because frames handed over before the pause may have events waiting.
    if (s.FramePulled && !s.Paused)
        PullSilentOutput(frameMilliseconds);
    else if (s.Device)
        DeliverHeardEvents(frameMilliseconds);
}

void MusicSync(HSYNC, DWORD, DWORD data, void*)
{
    // Data 0x00200003 is order 3, row 32, and stores 3.5.
    MusicPosition.store(MusicPositionOf(data), std::memory_order_relaxed);
}
