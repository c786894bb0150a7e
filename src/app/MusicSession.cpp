#include "app/MusicSession.h"

#include "app/ShowSettings.h"
#include "app/ShowText.h"
#include "audio/Dynamic_Bass.h"
#include "audio/ModuleChecks.h"
#include "content/TalvexDb.h"
#include "globals/Globals.h"
#include "platform/PrintableText.h"
#include "streams/MemoryStreams.h"

bool TMusicSession::Open(bool held)
{
    // The audio layer is linked in: these two hold unless the program was built wrongly.
    if (!LoadBass("bass.dll")) {
        ShowError("Failed to start the audio player.");
        return false;
    }
    if (BASS_GetVersion() != BassInterfaceVersion) {
        ShowError("The audio player does not offer the interface version 2.3.");
        return false;
    }
    // A show without sound beats no show: without a sound device it plays on the silent output.
    if (!BASS_Init(Device, 44100, 0, nullptr, nullptr)) {
        if (Device != -1 || !BASS_Init(BassSilentDevice, 44100, 0, nullptr, nullptr)) {
            ShowError("Failed to open a sound output, not even a silent one.");
            return false;
        }
        Silent = true;
    }
    if (held)
        BASS_Pause();
    return true;
}

bool TMusicSession::Play(TTXDb& archive, std::vector<std::string>& damage)
{
    TMemoryStream stream;
    if (!archive.ReadStream("tune.it", stream, MaxModuleBytes)) {
        UnloadBass();
        ShowError("Failed loading music file.\ntarvo-demo: " + PrintableText(archive.FileName) + ": " +
                  PrintableText(archive.Failure));
        return false;
    }
    const TModuleShape shape = ItModuleShape({stream.Memory(), static_cast<size_t>(stream.Size())});
    MusicHandle =
        BASS_MusicLoad(-1, stream.Memory(), 0, static_cast<DWORD>(stream.Size()), BASS_MUSIC_RAMPS, 0);
    stream.Clear();
    if (MusicHandle == 0) {
        UnloadBass();
        ShowError("Failed loading music module.");
        return false;
    }
    // A song shorter than the show would end it early, or loop it where it must not.
    if (shape.SongOrders < ShowLength) {
        UnloadBass();
        ShowError("Failed loading music module.\ntarvo-demo: " + PrintableText(archive.FileName) +
                  ": record 'tune.it' plays " + std::to_string(shape.SongOrders) +
                  " orders; the show needs " + std::to_string(static_cast<int>(ShowLength)));
        return false;
    }
    if (!shape.SamplesWhole)
        damage.push_back("record 'tune.it' is damaged (cut short: the music is silent past the cut)");
    // The position is the new music's, 0 until its first row: a show run before it in this
    // process (tools, tests) left its own.
    MusicPosition.store(0.0f, std::memory_order_relaxed);
    if (!BASS_ChannelPlay(MusicHandle, -1)) {
        UnloadBass();
        ShowError("Failed playing music module.");
        return false;
    }
    BASS_ChannelSetSync(MusicHandle, BASS_SYNC_MUSICPOS, ~QWORD{0}, MusicSync, nullptr);
    return true;
}

bool TMusicSession::PassedItsEnd()
{
    const float now = MusicPosition.load(std::memory_order_relaxed);
    const bool passed = now < LastPosition || BASS_ChannelIsActive(MusicHandle) != BASS_ACTIVE_PLAYING;
    LastPosition = now;
    return passed;
}
