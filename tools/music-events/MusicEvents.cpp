// tarvo-music-events MODULE [--wav FILE]
// Renders a module offline through the show's audio layer, as fast as it goes, and prints
// its events in the order they happen until the end of the first pass (the first time the
// position goes back, or the module's end):
//   R <order> <row>                             a row starts
//   I <instrument> <order> <row> <channel>      instrument 11 or 12 plays a note
// With --wav it also writes what it rendered as 16-bit stereo 44100 Hz WAV.
#include "audio/Dynamic_Bass.h"
#include "common/WavFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct TPass {
    int32_t Order = -1;
    int32_t Row = -1;
    bool Over = false;
};
TPass Pass;

void OnRow(HSYNC, DWORD, DWORD data, void*)
{
    const auto order = static_cast<int32_t>(data & 0xFFFF), row = static_cast<int32_t>(data >> 16);
    if (Pass.Over)
        return;
    if (Pass.Order >= 0 && (order < Pass.Order || (order == Pass.Order && row <= Pass.Row))) {
        Pass.Over = true;
        return;
    }
    Pass.Order = order;
    Pass.Row = row;
    std::printf("R %d %d\n", order, row);
}

void OnInstrument(HSYNC, DWORD, DWORD data, void* user)
{
    if (!Pass.Over)
        std::printf("I %d %d %d %u\n", static_cast<int>(reinterpret_cast<intptr_t>(user)), Pass.Order,
                    Pass.Row, data >> 16);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string module, wav;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wav" && i + 1 < argc)
            wav = argv[++i];
        else if (module.empty() && arg.rfind("--", 0) != 0)
            module = arg;
        else
            module.clear(), i = argc;
    }
    if (module.empty()) {
        std::fprintf(stderr, "usage: tarvo-music-events MODULE [--wav FILE]\n");
        return 2;
    }
    std::ifstream in(module, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && !in) {
        std::fprintf(stderr, "tarvo-music-events: cannot read %s\n", module.c_str());
        return 1;
    }

    LoadBass("");
    if (!BASS_Init(0, 44100, 0, nullptr, nullptr)) {
        std::fprintf(stderr, "tarvo-music-events: the audio layer did not start\n");
        return 1;
    }
    const HMUSIC music =
        BASS_MusicLoad(-1, bytes.data(), 0, static_cast<DWORD>(bytes.size()), BASS_MUSIC_RAMPS, 0);
    if (!music) {
        std::fprintf(stderr, "tarvo-music-events: %s is not a module the player accepts\n", module.c_str());
        return 1;
    }
    BASS_ChannelPlay(music, -1);
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, ~0ULL, &OnRow, nullptr);
    for (intptr_t instrument : {11, 12})
        BASS_ChannelSetSync(music, BASS_SYNC_MUSICINST,
                            0xFFFFFFFFFFFF0000ULL | static_cast<QWORD>(instrument), &OnInstrument,
                            reinterpret_cast<void*>(instrument));

    // Small pulls, so that the audio written past the end of the pass stays under 6 ms.
    constexpr DWORD Frames = 256;
    TWavWriter writer;
    bool written = wav.empty() || writer.Open(wav);
    std::vector<float> buffer(2 * Frames);
    while (!Pass.Over) {
        const DWORD got = RenderMusic(music, wav.empty() ? nullptr : buffer.data(), Frames);
        if (!wav.empty())
            written = writer.Write(std::span<const float>(buffer.data(), size_t{2} * got)) && written;
        if (got < Frames)
            break;
    }
    UnloadBass();
    if (std::fflush(stdout) != 0)
        return 1;
    if (!wav.empty() && !(writer.Close() && written)) {
        std::fprintf(stderr, "tarvo-music-events: cannot write %s\n", wav.c_str());
        return 1;
    }
    return 0;
}
