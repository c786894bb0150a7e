// The audio library's calls as the show makes them, with their arguments, results and
// callback contract, over libopenmpt (the module player) and an SDL2 audio device (the
// output). The layer is linked in, so LoadBass has nothing to resolve.
//
// Devices: BASS_Init with device -1 opens the default SDL output (44100 Hz stereo); musics
// then render on SDL's audio thread, and their events wait in a queue, stamped with their
// output sample, until AdvanceShowClock on the program thread finds that sample heard and
// runs the callbacks there. BassSilentDevice is the silent output: no device at all, the
// frame loop's AdvanceShowClock pulls the musics by the show's own clock, exactly as long as
// each frame took, and runs the callbacks as the rows come. Device 0 is the no-sound device:
// nothing plays by itself, and the caller pulls a playing music forward with RenderMusic,
// which renders exactly the frames asked for and fires the callbacks synchronously and in
// order on the caller's thread: offline rendering, exact and repeatable. A paused output
// (BASS_Pause) is pulled the same way until BASS_Start.
//
// Nothing here prints: libopenmpt's log and SDL's (and ALSA's) complaints are silenced.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>

#include "globals/Globals.h"

using BOOL = int32_t;
using DWORD = uint32_t;
using QWORD = uint64_t;
using HMUSIC = DWORD;
using HSYNC = DWORD;

// The callbacks' user value is pointer-sized: the parts register themselves with it.
using SYNCPROC = void(HSYNC handle, DWORD channel, DWORD data, void* user);

constexpr DWORD BASS_SYNC_MUSICINST = 1;   // param: instrument (1-based) | note << 16, 0xFFFF any
constexpr DWORD BASS_SYNC_MUSICPOS = 10;   // param: order | row << 16, 0xFFFF any
constexpr DWORD BASS_MUSIC_RAMPS = 0x400;  // volume ramping: libopenmpt always ramps
constexpr DWORD BassInterfaceVersion = 0x02030001;
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
// Ours: the silent output, pulled by the frame loop.
constexpr int32_t BassSilentDevice = -2;

// Loads the library: it is linked in, so this only marks it loaded and always succeeds.
bool LoadBass(const std::string& FileName);
// If loaded: BASS_Free, then the library counts as unloaded.
void UnloadBass();
bool BassLoaded();

DWORD BASS_GetVersion();
// device -1 (or any real device number): the default output; BassSilentDevice: the silent
// output; 0: no sound. freq must be
// 44100. Non-zero on success; 0 when the device cannot be opened or the library is already
// initialised.
BOOL BASS_Init(int32_t device, DWORD freq, DWORD flags, void* win, const void* clsid);
// Stops the output and frees every music; a later BASS_Init starts afresh.
BOOL BASS_Free();
// BASS_Pause halts the output (the device or the silent one), and with it every music where it
// is (their positions and syncs wait); BASS_Start lets it go on. Non-zero on success; 0 on the
// no-sound device.
BOOL BASS_Pause();
BOOL BASS_Start();
// BASS_CONFIG_GVOL_MUSIC: the volume of every music as heard on a device, 0 (silent) to 10000
// (as rendered); it takes effect with the next buffer handed to the device. What RenderMusic
// gives is never scaled. Non-zero on success; 0 for other options or values.
constexpr DWORD BASS_CONFIG_GVOL_MUSIC = 6;
constexpr DWORD BassFullVolume = 10000;
BOOL BASS_SetConfig(DWORD option, DWORD value);
// The option's value; ~0 for other options.
DWORD BASS_GetConfig(DWORD option);
// From memory only (mem true): the bytes at file + offset, length of them; the music keeps
// its own copy. Returns the music's handle, 0 when the player rejects the bytes.
// The largest module the show reads from its archive.
constexpr int64_t MaxModuleBytes = int64_t{64} << 20;
HMUSIC BASS_MusicLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags, DWORD freq);
// Non-zero on success; playback starts at once (restart: from the first order).
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
// Row syncs get data = order | row << 16 once per row played; instrument syncs get
// data = note | tracker channel << 16 for each note of the instrument, when its row starts.
HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user);
// Non-zero when the sync was removed. Once it returns, the callback is not running and will
// not run again, so its user value may go: the music plays on while the program shuts down.
BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync);

// BASS_ACTIVE_PLAYING while the music plays, BASS_ACTIVE_STOPPED once it has ended or for
// an unknown handle.
DWORD BASS_ChannelIsActive(DWORD handle);

// The no-sound device's (or a paused output's) pull: renders the next `frames` stereo frames of a
// playing music into `buffer` (interleaved floats; null to advance time only) and returns how many
// were rendered, fewer when the music ends. 0 for musics on a playing output, which plays them
// itself.
DWORD RenderMusic(HMUSIC handle, float* buffer, DWORD frames);

// Once per frame, on the program thread, before the frame is drawn: on the silent output,
// pulls every playing music forward by the frame's length; on a device, runs the callbacks
// of every event heard within the next half frame: events reach the picture only at frames,
// so each is then seen within half a frame of when it is heard (the previous frame's length
// is the best guess of the next). Nothing on the no-sound device.
void AdvanceShowClock(double frameMilliseconds);

// MusicHandle and MusicPosition (globals/Globals.h) hold the show's music and its position in
// orders (order + row / 64), written by MusicSync with one relaxed store, on the program thread.
static_assert(std::is_same_v<decltype(MusicHandle), HMUSIC>);

// The row callback: data holds the order in its low 16 bits and the row in its high 16.
void MusicSync(HSYNC handle, DWORD channel, DWORD data, void* user);
// The position a row callback's data stands for.
constexpr float MusicPositionOf(DWORD data)
{
    return static_cast<float>(static_cast<double>(data & 0xFFFF) + static_cast<double>(data >> 16) / 64.0);
}
