#include "audio/BassMusic.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>

namespace {

// The player reports its complaints to a stream; nothing below the controller may print.
class TNullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

std::ostream& SilentLog()
{
    static TNullBuffer buffer;
    static std::ostream log(&buffer);
    return log;
}

constexpr uint32_t Any = 0xFFFF;
constexpr uint8_t FirstNote = 1;   // libopenmpt: 1 = C-0
constexpr uint8_t LastNote = 120;  // B-9; above are note-off, note-cut and fades

bool Selects(uint32_t select, uint32_t value) { return select == Any || select == value; }

}  // namespace

std::unique_ptr<TBassMusic> TBassMusic::Load(const void* data, size_t size, uint32_t handle)
{
    if (!data || size == 0)
        return nullptr;
    std::unique_ptr<TBassMusic> music(new TBassMusic());
    try {
        // libopenmpt keeps what it needs of the bytes, so the caller's buffer may go at once and
        // no second copy of the module stays in memory.
        // "continue" stops the render at the song's end without libopenmpt's fade-out (which
        // would replay the first row); whether to go on is ours to decide from the jump.
        const std::map<std::string, std::string> ctls = {{"play.at_end", "continue"}};
        music->Module = std::make_unique<openmpt::module>(data, size, SilentLog(), ctls);
        music->Module->set_repeat_count(0);
        music->LastInstrument.assign(static_cast<size_t>(std::max(0, music->Module->get_num_channels())), 0);
    } catch (...) {
        return nullptr;
    }
    music->MusicHandle = handle;
    return music;
}

TBassMusic::~TBassMusic() = default;

uint32_t TBassMusic::AddSync(uint32_t type, uint64_t param, TBassSyncProc proc, void* user,
                             uint32_t syncHandle)
{
    if ((type != SyncInstrument && type != SyncPosition) || !proc)
        return 0;
    Syncs.push_back({syncHandle, type, static_cast<uint32_t>(param), proc, user});
    return syncHandle;
}

bool TBassMusic::RemoveSync(uint32_t syncHandle)
{
    return std::erase_if(Syncs, [syncHandle](const TSync& sync) { return sync.Handle == syncHandle; }) > 0;
}

void TBassMusic::Play(bool restart)
{
    if (restart || Ended) {
        Module->set_position_order_row(0, 0);
        LastOrder = LastRow = -1;
        std::fill(LastInstrument.begin(), LastInstrument.end(), 0);
        Ended = false;
    }
    IsPlaying = true;
}

bool TBassMusic::RowJumps(int32_t pattern, int32_t row) const
{
    const int32_t channels = static_cast<int32_t>(LastInstrument.size());
    for (int32_t ch = 0; ch < channels; ++ch)
        if (Module->format_pattern_row_channel_command(pattern, row, ch, openmpt::module::command_effect) ==
            "B")
            return true;
    return false;
}

uint32_t TBassMusic::Render(float* out, uint32_t frames, TMusicEvents* queue, uint64_t firstSample)
{
    if (!Playing())
        return 0;
    uint32_t done = 0;
    bool lastReadEmpty = false;
    while (done < frames) {
        const uint32_t want = std::min(ChunkFrames, frames - done);
        const auto got = static_cast<uint32_t>(
            Module->read_interleaved_stereo(SampleRate, want, out + 2 * static_cast<size_t>(done)));
        // A row found after a chunk began somewhere in it: it is stamped with the chunk's
        // first sample, at most ChunkFrames early, never late.
        const uint64_t chunkStart = firstSample + done;
        done += got;
        if (got == want) {
            lastReadEmpty = false;
            const int32_t order = Module->get_current_order(), row = Module->get_current_row();
            if (order != LastOrder || row != LastRow)
                OnRowStarted(order, row, queue, chunkStart);
        } else {
            // A short read ends the song's last row, which began before this chunk (a row
            // is longer than a chunk); the player already stands at its restart position,
            // which is no row of ours unless the music plays on.
            // It plays on only if that last row jumps back by itself (the next read then
            // resumes at the jump's target); a second empty read in a row means there is
            // nothing left to play either way.
            const bool jumped = LastOrder >= 0 && RowJumps(Module->get_order_pattern(LastOrder), LastRow);
            if (!jumped || lastReadEmpty) {
                Ended = true;
                break;
            }
            lastReadEmpty = got == 0;
        }
    }
    return done;
}

void TBassMusic::SetHeard(bool heard)
{
    if (heard == Heard)
        return;
    Heard = heard;
    // 0 is the player's own choice of filter, 1 holds each sample.
    Module->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, heard ? 0 : 1);
}

void TBassMusic::OnRowStarted(int32_t order, int32_t row, TMusicEvents* queue, uint64_t sample)
{
    LastOrder = order;
    LastRow = row;
    const auto emit = [this, queue](const TMusicEvent& event) {
        if (queue)
            queue->Push(event);
        else
            Fire(event);
    };
    TMusicEvent event{sample, MusicHandle, TMusicEvent::TKind::Row};
    event.Order = static_cast<uint16_t>(order);
    event.Row = static_cast<uint16_t>(row);
    emit(event);

    const int32_t pattern = Module->get_current_pattern();
    const int32_t channels = static_cast<int32_t>(LastInstrument.size());
    for (int32_t ch = 0; ch < channels; ++ch) {
        const uint8_t note =
            Module->get_pattern_row_channel_command(pattern, row, ch, openmpt::module::command_note);
        const uint8_t given =
            Module->get_pattern_row_channel_command(pattern, row, ch, openmpt::module::command_instrument);
        uint8_t& last = LastInstrument[static_cast<size_t>(ch)];
        if (given != 0)
            last = given;
        if (note < FirstNote || note > LastNote || last == 0)
            continue;
        emit({sample, MusicHandle, TMusicEvent::TKind::Note, last, static_cast<uint8_t>(note - FirstNote),
              static_cast<uint16_t>(ch)});
    }
}

void TBassMusic::Fire(const TMusicEvent& event) const
{
    if (event.Kind == TMusicEvent::TKind::Row) {
        const uint32_t o = event.Order, r = event.Row;
        for (const TSync& s : Syncs)
            if (s.Type == SyncPosition && Selects(s.Select & 0xFFFF, o) && Selects(s.Select >> 16, r))
                s.Proc(s.Handle, MusicHandle, o | r << 16, s.User);
        return;
    }
    const uint32_t n = event.Note;
    for (const TSync& s : Syncs)
        if (s.Type == SyncInstrument && Selects(s.Select & 0xFFFF, event.Instrument) &&
            Selects(s.Select >> 16, n))
            s.Proc(s.Handle, MusicHandle, n | uint32_t{event.Channel} << 16, s.User);
}
