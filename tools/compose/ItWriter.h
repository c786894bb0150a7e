// An Impulse Tracker module writer: instruments with one sample each, volume envelopes,
// 16-bit signed mono samples and packed patterns. It writes what our own composition and the
// test fixtures need and nothing more; the result is the byte image of an ".it" file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Note values of a pattern cell (IT numbering: 0 = C-0, 60 = C-5, 119 = B-9).
constexpr int ItNoNote = -1;
constexpr int ItNoteOff = 255;
constexpr int ItNoteCut = 254;
constexpr int ItNoteFade = 246;

// Effect letters as IT numbers them (A = 1).
constexpr int ItCmdSpeed = 1;      // Axx
constexpr int ItCmdJump = 2;       // Bxx: jump to order xx
constexpr int ItCmdBreak = 3;      // Cxx: next order, row xx
constexpr int ItCmdVolSlide = 4;   // Dxy
constexpr int ItCmdPortaDown = 5;  // Exx
constexpr int ItCmdPortaUp = 6;    // Fxx
constexpr int ItCmdVibrato = 8;    // Hxy
constexpr int ItCmdSpecial = 19;   // Sxy (SDx delays the note by x ticks)
constexpr int ItCmdTempo = 20;     // Txx
constexpr int ItCmdPanning = 24;   // Xxx

struct TItCell {
    int Note = ItNoNote;
    int Instrument = 0;  // 1-based; 0 = none
    int Volume = -1;     // volume column 0..64; -1 = none
    int Command = 0;     // 0 = none
    int Param = 0;
};

struct TItPattern {
    int Rows = 64;
    int Channels = 0;
    std::vector<TItCell> Cells;  // Rows x Channels, row-major

    TItPattern(int rows, int channels)
        : Rows(rows), Channels(channels), Cells(static_cast<size_t>(rows * channels))
    {
    }
    TItCell& At(int row, int channel) { return Cells[static_cast<size_t>(row * Channels + channel)]; }
    const TItCell& At(int row, int channel) const
    {
        return Cells[static_cast<size_t>(row * Channels + channel)];
    }
};

struct TItEnvelopeNode {
    int Tick;
    int Value;  // 0..64
};

struct TItSample {
    std::string Name;
    std::vector<int16_t> Data;
    uint32_t C5Speed = 8363;  // playback rate of C-5
    bool Loop = false;
    uint32_t LoopBegin = 0;
    uint32_t LoopEnd = 0;  // exclusive
    int DefaultVolume = 64;
    int GlobalVolume = 64;
    int VibratoSpeed = 0;  // the sample's own vibrato: speed 0..64, depth 0..32, sweep rate
    int VibratoDepth = 0;
    int VibratoRate = 0;
};

struct TItInstrument {
    std::string Name;
    TItSample Sample;
    int NewNoteAction = 0;                        // 0 cut, 1 continue, 2 note off, 3 note fade
    int FadeOut = 0;                              // 0..256 per tick after note off
    int GlobalVolume = 128;                       // 0..128
    int DefaultPan = -1;                          // 0..64; -1 = use the channel's
    std::vector<TItEnvelopeNode> VolumeEnvelope;  // empty = no envelope
    int SustainNode = -1;                         // node the envelope holds at until note off; -1 = none
};

struct TItModule {
    std::string Title;
    int InitialSpeed = 6;
    int InitialTempo = 125;
    int GlobalVolume = 128;
    int MixVolume = 48;
    int Separation = 128;
    std::vector<int> ChannelPan;     // 0..64 per used channel (32 = centre)
    std::vector<int> ChannelVolume;  // 0..64 per used channel
    std::vector<int> Orders;         // pattern numbers; the end marker is written by the writer
    std::vector<TItInstrument> Instruments;
    std::vector<TItPattern> Patterns;
};

// The bytes of the module as an IT 2.14 file with instruments.
std::vector<uint8_t> WriteItModule(const TItModule& module);
