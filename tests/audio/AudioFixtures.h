// Small modules written by our own IT writer, and an event log that records what the audio
// layer reports, in the tool's line format.
#pragma once

#include "audio/Dynamic_Bass.h"
#include "compose/ItWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Chooses SDL's audio driver for the devices opened next; nullptr gives back SDL's own choice.
// Windows has no setenv: there an empty value removes the variable.
inline void ChooseAudioDriver(const char* name)
{
#ifdef _WIN32
    _putenv_s("SDL_AUDIODRIVER", name ? name : "");
#else
    if (name)
        setenv("SDL_AUDIODRIVER", name, 1);
    else
        unsetenv("SDL_AUDIODRIVER");
#endif
}

// Builds small in-memory modules with looped sine instruments, and turns the music's callbacks
// into text lines that a test can compare as a whole. Listen hands the log and the taps to the
// audio layer as raw pointers, so both must outlive any rendering. LogRow stores the current order
// and row in the log, and LogInstrument reads them back, taking only the channel from its own
// data. Instrument lines are therefore right only if each row is reported before its instruments.
inline TItModule FixtureModule(int orders, int rows, int channels, int speed, int tempo)
{
    TItModule m;
    m.Title = "fixture";
    m.InitialSpeed = speed;
    m.InitialTempo = tempo;
    m.ChannelPan.assign(static_cast<size_t>(channels), 32);
    m.ChannelVolume.assign(static_cast<size_t>(channels), 64);
    for (int i = 1; i <= 12; ++i) {
        TItInstrument ins;
        ins.Name = "tone " + std::to_string(i);
        for (int s = 0; s < 100; ++s)
            ins.Sample.Data.push_back(static_cast<int16_t>(8000 * std::sin(s * 2 * 3.14159265 / 100)));
        ins.Sample.Loop = true;
        ins.Sample.LoopEnd = 100;
        m.Instruments.push_back(ins);
    }
    for (int o = 0; o < orders; ++o) {
        m.Orders.push_back(o);
        m.Patterns.emplace_back(rows, channels);
    }
    return m;
}

inline void PutNote(TItPattern& p, int row, int ch, int note, int instrument)
{
    p.At(row, ch).Note = note;
    p.At(row, ch).Instrument = instrument;
}

struct TEventLog {
    std::vector<std::string> Lines;
    // Stays -1 until the first row, so an instrument reported too early would show up as "-1 -1".
    int32_t Order = -1;
    int32_t Row = -1;
    int Rows = 0;
};

struct TInstrumentTap {
    TEventLog* Log;
    int Instrument;
};

inline void LogRow(HSYNC, DWORD, DWORD data, void* user)
{
    auto* log = static_cast<TEventLog*>(user);
    // The low half is the order and the high half the row: 0x00080001 is order 1, row 8.
    log->Order = static_cast<int32_t>(data & 0xFFFF);
    log->Row = static_cast<int32_t>(data >> 16);
    ++log->Rows;
    log->Lines.push_back("R " + std::to_string(log->Order) + " " + std::to_string(log->Row));
}

inline void LogInstrument(HSYNC, DWORD, DWORD data, void* user)
{
    auto* tap = static_cast<TInstrumentTap*>(user);
    tap->Log->Lines.push_back("I " + std::to_string(tap->Instrument) + " " + std::to_string(tap->Log->Order) +
                              " " + std::to_string(tap->Log->Row) + " " + std::to_string(data >> 16));
}

// Registers the row log and taps on instruments 11 and 12, as the show's parts register them.
inline void Listen(HMUSIC music, TEventLog& log, TInstrumentTap (&taps)[2])
{
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, ~0ULL, &LogRow, &log);
    taps[0] = {&log, 11};
    taps[1] = {&log, 12};
    // The low word picks the instrument (0x000B is 11) and the all-ones word above it accepts
    // every note.
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICINST, 0xFFFFFFFFFFFF000BULL, &LogInstrument, &taps[0]);
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICINST, 0xFFFFFFFFFFFF000CULL, &LogInstrument, &taps[1]);
}
