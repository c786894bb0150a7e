// TBassMusic: one tracker module playing through libopenmpt, with the row and instrument
// events of the audio library's callback contract. The owner pulls audio with Render: the
// device's thread in real time, or the program thread itself on the pulled outputs. Render
// works in chunks of at most ChunkFrames (shorter than any tick, so no row goes unseen) and,
// after each chunk, reports a row that has started in it, then the instrument notes of that
// row, channel by channel. Without a queue the callbacks run inside Render, on the caller's
// thread; with one, the events go into it stamped with their output sample, and whoever
// drains the queue hands each to Fire, which runs the callbacks there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/MusicEvents.h"

namespace openmpt {
class module;
}

using TBassSyncProc = void (*)(uint32_t handle, uint32_t channel, uint32_t data, void* user);

class TBassMusic {
public:
    static constexpr int32_t SampleRate = 44100;
    static constexpr uint32_t ChunkFrames = 256;
    static constexpr uint32_t SyncInstrument = 1;  // a note of a given instrument starts
    static constexpr uint32_t SyncPosition = 10;   // a row starts

    // Null when the player rejects the bytes. The music keeps its own copy of them.
    static std::unique_ptr<TBassMusic> Load(const void* data, size_t size, uint32_t handle);
    ~TBassMusic();

    uint32_t Handle() const { return MusicHandle; }

    // Row syncs: param's low 16 bits select an order, the next 16 a row, 0xFFFF any; the
    // callback's data is order | row << 16. Instrument syncs: low 16 bits select the
    // instrument (1-based), the next 16 a note (0-119), 0xFFFF any; data is
    // note | tracker channel << 16. Returns the sync handle, 0 for an unknown type.
    uint32_t AddSync(uint32_t type, uint64_t param, TBassSyncProc proc, void* user, uint32_t syncHandle);
    // False when the music has no such sync. Not from inside one of its own callbacks.
    bool RemoveSync(uint32_t syncHandle);

    // Starts playing; restart goes back to the first order and reports its rows afresh.
    void Play(bool restart);
    bool Playing() const { return IsPlaying && !Ended; }

    // Renders up to `frames` interleaved stereo frames into `out` and returns how many were
    // rendered; fewer (the rest left untouched) only when the music has ended, 0 after that
    // or while it is not playing. With a queue, `out` begins at output sample `firstSample`;
    // an event that does not fit the full queue is dropped.
    uint32_t Render(float* out, uint32_t frames, TMusicEvents* queue = nullptr, uint64_t firstSample = 0);
    // Runs the callbacks that the event calls for.
    void Fire(const TMusicEvent& event) const;
    // Whether the samples are heard: unheard ones are rendered without interpolation, three
    // times as fast; rows, notes and their timing are the same either way. A change costs the
    // player a new filter, so only changes reach it.
    void SetHeard(bool heard);

private:
    TBassMusic() = default;
    void OnRowStarted(int32_t order, int32_t row, TMusicEvents* queue, uint64_t sample);
    bool RowJumps(int32_t pattern, int32_t row) const;

    struct TSync {
        uint32_t Handle;
        uint32_t Type;
        uint32_t Select;  // the low 32 bits of the parameter
        TBassSyncProc Proc;
        void* User;
    };

    std::unique_ptr<openmpt::module> Module;
    std::vector<TSync> Syncs;
    std::vector<uint8_t> LastInstrument;  // per tracker channel, for notes without one
    uint32_t MusicHandle = 0;
    int32_t LastOrder = -1;
    int32_t LastRow = -1;
    bool IsPlaying = false;
    bool Ended = false;
    bool Heard = true;
};
