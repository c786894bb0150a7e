/*
 * Serialises a module in one forward pass over a single growing byte buffer, so the order of the
 * write calls is the layout of the file. The header, the orders and a zeroed offset table go
 * first, followed by instruments, sample headers, patterns and sample data. As a block begins, the
 * current buffer size is patched into the slot reserved for it earlier. Counts beyond the format's
 * limits throw, while many out-of-range settings are clamped instead.
 */
#include "compose/ItWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Append-only little-endian buffer; U16 and U32 are built from U8, so the result doesn't depend on
// the host's byte order. PatchU32 is the one way to change bytes already written.
class TByteWriter {
public:
    std::vector<uint8_t> Bytes;

    size_t Size() const { return Bytes.size(); }
    void U8(int v) { Bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v)
    {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // With a width of 26, at most 25 characters survive and the rest are cut.
    void Text(const std::string& s, size_t width)
    {
        // Fixed-width fields are zero-padded and always keep a terminating zero.
        for (size_t i = 0; i < width; ++i)
            U8(i + 1 < width && i < s.size() ? s[i] : 0);
    }
    // The array reference accepts only four-character literals, and the loop leaves out their
    // terminating zero.
    void Magic(const char (&tag)[5])
    {
        for (int i = 0; i < 4; ++i)
            U8(tag[i]);
    }
    void Zeros(size_t n) { Bytes.insert(Bytes.end(), n, 0); }
    // The four bytes at this offset must already exist, so callers reserve them first with Zeros
    // or U32.
    void PatchU32(size_t at, uint32_t v)
    {
        for (size_t i = 0; i < 4; ++i)
            Bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Takes 82 bytes whatever the node count: 6 of header, 25 nodes of 3 bytes and one of padding.
// Unused nodes are written as zeros, which keeps the instrument block at its fixed size.
void WriteEnvelope(TByteWriter& w, const TItInstrument& ins)
{
    const auto& nodes = ins.VolumeEnvelope;
    if (nodes.size() > 25)
        throw std::invalid_argument("an IT envelope holds at most 25 nodes");
    // Bit 1 switches the envelope on and bit 4 enables its sustain loop.
    int flags = nodes.empty() ? 0 : 1;
    if (ins.SustainNode >= 0)
        flags |= 4;
    w.U8(flags);
    w.U8(static_cast<int>(nodes.size()));
    w.U8(0);  // loop begin
    w.U8(0);  // loop end
    // Sustain begin and end are the same node, so the loop has no length and the envelope holds
    // there until note off.
    w.U8(std::max(ins.SustainNode, 0));
    w.U8(std::max(ins.SustainNode, 0));
    for (size_t i = 0; i < 25; ++i) {
        const TItEnvelopeNode n = i < nodes.size() ? nodes[i] : TItEnvelopeNode{0, 0};
        w.U8(Clamp(n.Value, 0, 64));
        w.U16(static_cast<uint32_t>(n.Tick));
    }
    w.U8(0);
}

// Must match the 82 bytes of WriteEnvelope; the zeroed flags leave the envelope switched off.
void WriteEmptyEnvelope(TByteWriter& w)
{
    w.Zeros(6);
    for (int i = 0; i < 25; ++i) {
        w.U8(32);  // pan and pitch envelopes are centred at 32
        w.U16(0);
    }
    w.U8(0);
}

// The block is 64 bytes of fields, 240 of note table, three envelopes of 82 and 4 of padding, 554
// in all. The check at the end catches a field added, dropped or resized.
void WriteInstrument(TByteWriter& w, const TItInstrument& ins, int sampleNumber)
{
    const size_t start = w.Size();
    w.Magic("IMPI");
    w.Zeros(12);  // DOS file name
    w.U8(0);
    w.U8(Clamp(ins.NewNoteAction, 0, 3));
    w.U8(0);  // duplicate check type
    w.U8(0);  // duplicate check action
    w.U16(static_cast<uint32_t>(Clamp(ins.FadeOut, 0, 256)));
    w.U8(0);   // pitch-pan separation
    w.U8(60);  // pitch-pan centre
    w.U8(Clamp(ins.GlobalVolume, 0, 128));
    // Bit 128 tells the player to ignore this pan and use the channel's.
    w.U8(ins.DefaultPan < 0 ? 32 | 128 : Clamp(ins.DefaultPan, 0, 64));
    w.U8(0);  // random volume
    w.U8(0);  // random pan
    w.U16(0x0214);
    w.U8(1);  // number of samples
    w.U8(0);
    w.Text(ins.Name, 26);
    w.U8(0);     // filter cutoff: off
    w.U8(0);     // filter resonance: off
    w.U8(0);     // MIDI channel: none
    w.U8(0xFF);  // MIDI program: none
    w.U16(0xFFFF);
    // Each key plays its own pitch with the instrument's one sample, as pairs of note and 1-based
    // sample number.
    for (int note = 0; note < 120; ++note) {
        w.U8(note);
        w.U8(sampleNumber);
    }
    WriteEnvelope(w, ins);
    WriteEmptyEnvelope(w);  // panning
    WriteEmptyEnvelope(w);  // pitch
    w.Zeros(4);
    if (w.Size() - start != 554)
        throw std::logic_error("IMPI size");
}

// Writes the sample header and returns where its data pointer goes.
size_t WriteSampleHeader(TByteWriter& w, const TItSample& s)
{
    const size_t start = w.Size();
    w.Magic("IMPS");
    w.Zeros(12);
    w.U8(0);
    w.U8(Clamp(s.GlobalVolume, 0, 64));
    int flags = 1 | 2;  // data present, 16 bit
    if (s.Loop)
        flags |= 16;
    w.U8(flags);
    w.U8(Clamp(s.DefaultVolume, 0, 64));
    w.Text(s.Name, 26);
    w.U8(1);  // signed samples
    w.U8(0);  // default pan: not used
    // Length and loop points count samples, not bytes, although each sample takes two.
    w.U32(static_cast<uint32_t>(s.Data.size()));
    w.U32(s.LoopBegin);
    w.U32(s.LoopEnd);
    w.U32(s.C5Speed);
    w.U32(0);  // sustain loop
    w.U32(0);
    // Where the audio will land isn't known yet, so a zero holds the place until WriteItModule
    // patches it.
    const size_t pointer = w.Size();
    w.U32(0);
    w.U8(Clamp(s.VibratoSpeed, 0, 64));
    w.U8(Clamp(s.VibratoDepth, 0, 32));
    w.U8(Clamp(s.VibratoRate, 0, 255));
    w.U8(0);  // sine
    if (w.Size() - start != 80)
        throw std::logic_error("IMPS size");
    return pointer;
}

// Stores only the cells that hold something. A row with just note 60 on instrument 11 in the first
// channel packs to 129, 3, 60, 11, 0: channel with its high bit, mask, note, instrument, end of
// row.
void WritePattern(TByteWriter& w, const TItPattern& p)
{
    TByteWriter packed;
    for (int row = 0; row < p.Rows; ++row) {
        for (int ch = 0; ch < p.Channels; ++ch) {
            const TItCell& c = p.At(row, ch);
            int mask = 0;
            if (c.Note != ItNoNote)
                mask |= 1;
            if (c.Instrument > 0)
                mask |= 2;
            if (c.Volume >= 0)
                mask |= 4;
            if (c.Command > 0)
                mask |= 8;
            if (mask == 0)
                continue;
            // The high bit announces a mask byte. Setting it on each cell means no cell relies on
            // the mask remembered from an earlier one.
            packed.U8((ch + 1) | 128);
            packed.U8(mask);
            if (mask & 1)
                packed.U8(c.Note);
            if (mask & 2)
                packed.U8(c.Instrument);
            if (mask & 4)
                packed.U8(Clamp(c.Volume, 0, 64));
            if (mask & 8) {
                packed.U8(c.Command);
                packed.U8(c.Param);
            }
        }
        // Zero ends the row, even an empty one; channels are numbered from 1, so it can't be
        // mistaken for a cell.
        packed.U8(0);
    }
    // The length covers the packed bytes only, not this 8-byte header.
    w.U16(static_cast<uint32_t>(packed.Size()));
    w.U16(static_cast<uint32_t>(p.Rows));
    w.Zeros(4);
    w.Bytes.insert(w.Bytes.end(), packed.Bytes.begin(), packed.Bytes.end());
}

}  // namespace

std::vector<uint8_t> WriteItModule(const TItModule& m)
{
    const size_t channels = m.ChannelPan.size();
    if (channels > 64 || m.Instruments.size() > 99 || m.Orders.size() > 255 || m.Patterns.size() > 200)
        throw std::invalid_argument("module exceeds the IT limits");
    for (const TItPattern& p : m.Patterns)
        if (p.Rows < 1 || p.Rows > 200 || static_cast<size_t>(p.Channels) > channels)
            throw std::invalid_argument("pattern exceeds the IT limits");

    TByteWriter w;
    // One more than the caller's orders, to count the 255 end marker written after them.
    const uint32_t orders = static_cast<uint32_t>(m.Orders.size() + 1);
    const uint32_t instruments = static_cast<uint32_t>(m.Instruments.size());
    const uint32_t patterns = static_cast<uint32_t>(m.Patterns.size());

    w.Magic("IMPM");
    w.Text(m.Title, 26);
    w.U8(4);   // row highlight: beat
    w.U8(16);  // row highlight: bar
    w.U16(orders);
    w.U16(instruments);
    w.U16(instruments);  // one sample per instrument
    w.U16(patterns);
    w.U16(0x0214);     // created with
    w.U16(0x0214);     // compatible with
    w.U16(1 | 4 | 8);  // stereo, instruments, linear slides
    w.U16(0);
    w.U8(Clamp(m.GlobalVolume, 0, 128));
    w.U8(Clamp(m.MixVolume, 0, 128));
    w.U8(Clamp(m.InitialSpeed, 1, 255));
    w.U8(Clamp(m.InitialTempo, 32, 255));
    w.U8(Clamp(m.Separation, 0, 128));
    w.U8(0);   // pitch wheel depth
    w.U16(0);  // message length
    w.U32(0);  // message offset
    w.U32(0);
    // Bit 128 marks the channels beyond those in use as disabled.
    for (size_t ch = 0; ch < 64; ++ch)
        w.U8(ch < channels ? Clamp(m.ChannelPan[ch], 0, 64) : 32 | 128);
    for (size_t ch = 0; ch < 64; ++ch)
        w.U8(ch < m.ChannelVolume.size() ? Clamp(m.ChannelVolume[ch], 0, 64) : 64);

    for (int o : m.Orders)
        w.U8(o);
    w.U8(255);

    const size_t table = w.Size();
    // Slots run instruments, samples, patterns. With 12 instruments, the first pattern has slot
    // 24, 96 bytes into the table.
    w.Zeros(4 * (2 * instruments + patterns));
    auto slot = [&](size_t index) { return table + 4 * index; };

    for (uint32_t i = 0; i < instruments; ++i) {
        // Patch before writing: at this moment the buffer size is the offset where the block
        // starts.
        w.PatchU32(slot(i), static_cast<uint32_t>(w.Size()));
        WriteInstrument(w, m.Instruments[i], static_cast<int>(i + 1));
    }
    std::vector<size_t> dataPointers;
    for (uint32_t i = 0; i < instruments; ++i) {
        w.PatchU32(slot(instruments + i), static_cast<uint32_t>(w.Size()));
        dataPointers.push_back(WriteSampleHeader(w, m.Instruments[i].Sample));
    }
    for (uint32_t i = 0; i < patterns; ++i) {
        w.PatchU32(slot(2 * instruments + i), static_cast<uint32_t>(w.Size()));
        WritePattern(w, m.Patterns[i]);
    }
    // Uses the positions collected from WriteSampleHeader, in the same instrument order.
    for (uint32_t i = 0; i < instruments; ++i) {
        w.PatchU32(dataPointers[i], static_cast<uint32_t>(w.Size()));
        for (int16_t v : m.Instruments[i].Sample.Data)
            w.U16(static_cast<uint16_t>(v));
    }
    // Bytes is a member, not a local variable, so without the move the whole file image would be
    // copied.
    return std::move(w.Bytes);
}
