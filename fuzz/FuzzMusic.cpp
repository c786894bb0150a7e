// Music modules on arbitrary bytes, through the show's audio layer: loaded from memory on the
// no-sound device, then two seconds rendered offline with the row sync and instrument syncs
// listening, as the show pulls its music. Row detection follows the module's own jumps and
// breaks, so a module may loop, jump back or end early. The show's check of what a module's
// bytes hold of its header reads the same bytes first.
#include "audio/Dynamic_Bass.h"
#include "audio/ModuleChecks.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr DWORD SampleRate = 44100;
constexpr DWORD RenderFrames = 2 * SampleRate;
constexpr DWORD BlockFrames = 1024;

// The instrument syncs only need to be there: the layer's note scan runs for them.
void InstrumentHit(HSYNC, DWORD, DWORD, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;  // the show's own module is a few hundred KiB; larger inputs only slow the search
    static const bool loaded = LoadBass("bass.dll");
    if (!loaded || !BASS_Init(0, SampleRate, 0, nullptr, nullptr))
        std::abort();
    ItModuleShape({data, size});
    const HMUSIC music = BASS_MusicLoad(-1, data, 0, static_cast<DWORD>(size), BASS_MUSIC_RAMPS, 0);
    if (music != 0) {
        BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, ~QWORD{0}, MusicSync, nullptr);
        for (const QWORD instrument : {QWORD{11}, QWORD{12}, QWORD{0xFFFF}})
            BASS_ChannelSetSync(music, BASS_SYNC_MUSICINST, 0xFFFFFFFFFFFF0000ULL | instrument, InstrumentHit,
                                nullptr);
        BASS_ChannelPlay(music, -1);
        static std::array<float, 2 * BlockFrames> block;
        for (DWORD done = 0; done < RenderFrames;) {
            const DWORD n = RenderMusic(music, block.data(), BlockFrames);
            if (n == 0)
                break;
            done += n;
        }
    }
    BASS_Free();
    return 0;
}
