#include "compose/Composition.h"

#include "compose/Synth.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Instruments, IT numbering from 1.
enum : int {
    InsBass = 1,
    InsPad,
    InsPluck,
    InsLead,
    InsClosedHat,
    InsOpenHat,
    InsClap,
    InsCrash,
    InsImpact,
    InsRiser,
    InsKick,
    InsSnare,
    InsBell,
};

// Channels, with their places in the stereo picture.
enum : int {
    ChKick,
    ChSnare,
    ChClap,
    ChHat,
    ChOpenHat,
    ChBass,
    ChPad1,
    ChPad2,
    ChPad3,
    ChArp,
    ChArpEcho,
    ChLead,
    ChLeadEcho,
    ChBell,
    ChFx,
    ChRiser,
    ChannelCount
};
constexpr std::array<int, ChannelCount> ChannelPan = {32, 32, 28, 42, 22, 32, 14, 32,
                                                      50, 22, 44, 30, 40, 36, 32, 32};

constexpr int Rows = 64;
constexpr int StepsPerBar = 16;

// A chord: the bass root, the pad's close voicing and four tones for the arpeggio.
// Plain arrays: the bars, voices and steps that index them are ints.
struct TChord {
    int Root;
    int Pad[3];
    int Arp[4];
};
const TChord Am{33, {57, 60, 64}, {69, 72, 76, 81}};
const TChord F{29, {57, 60, 65}, {65, 69, 72, 77}};
const TChord C{36, {55, 60, 64}, {67, 72, 76, 79}};
const TChord G{31, {55, 59, 62}, {67, 71, 74, 79}};
const TChord Dm{38, {57, 62, 65}, {69, 74, 77, 81}};
const TChord Em{28, {55, 59, 64}, {67, 71, 76, 79}};
const TChord E{28, {56, 59, 64}, {68, 71, 76, 80}};

using TProgression = const TChord* [4];

// Melodies, one bar per line of 16 sixteenth steps: a note starts, "." holds it, "-" stops it.
const char* const MelodyMain[4] = {
    "E5 . . . A5 . . . G5 . E5 . D5 . C5 .",
    "C5 . . . . . A4 . C5 . D5 . . . C5 .",
    "E5 . . . G5 . . . E5 . D5 . C5 . D5 .",
    "D5 . . . B4 . . . G4 . . . - . . .",
};
const char* const MelodyStack[4] = {
    "D5 . . . F5 . . . A5 . . . G5 . F5 .",
    "E5 . . . . . . . C5 . . . E5 . . .",
    "F5 . . . E5 . . . D5 . . . C5 . . .",
    "B4 . . . . . . . G#4 . . . B4 . . .",
};
const char* const MelodyCredits[4] = {
    "A5 . . . . . G5 . F5 . . . E5 . F5 .",
    "G5 . . . . . . . D5 . . . B4 . D5 .",
    "B5 . . . . . A5 . G5 . . . E5 . . .",
    "C6 . . . B5 . . . A5 . . . . . - .",
};

// "C#5" -> 73: IT note numbers are MIDI note numbers.
int ParseNote(const std::string& t)
{
    static constexpr int Semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (t.size() < 2 || t[0] < 'A' || t[0] > 'G')
        throw std::invalid_argument("bad note " + t);
    int n = Semis[t[0] - 'A'];
    size_t i = 1;
    if (t[i] == '#') {
        ++n;
        ++i;
    }
    return (std::atoi(t.c_str() + i) + 1) * 12 + n;
}

class TArranger {
public:
    TItPattern Pattern{Rows, ChannelCount};

    void Note(int row, int ch, int note, int ins, int vol)
    {
        TItCell& c = Pattern.At(row, ch);
        c.Note = note;
        c.Instrument = ins;
        c.Volume = vol;
    }
    void Stop(int row, int ch) { Pattern.At(row, ch).Note = ItNoteOff; }
    void Effect(int row, int ch, int cmd, int param)
    {
        TItCell& c = Pattern.At(row, ch);
        c.Command = cmd;
        c.Param = param;
    }
    void Drum(int row, int ch, int ins, int vol) { Note(row, ch, 60, ins, vol); }

    // Drum lines: a step list within each bar of [fromBar, toBar).
    void Steps(int ch, int ins, std::initializer_list<int> steps, int vol, int fromBar = 0, int toBar = 4)
    {
        for (int bar = fromBar; bar < toBar; ++bar)
            for (int s : steps)
                Drum(bar * StepsPerBar + s, ch, ins, vol);
    }

    void FourOnTheFloor(int vol, int fromBar = 0, int toBar = 4)
    {
        Steps(ChKick, InsKick, {0, 4, 8, 12}, vol, fromBar, toBar);
    }
    void Backbeat(int vol, bool clap, int fromBar = 0, int toBar = 4)
    {
        Steps(ChSnare, InsSnare, {4, 12}, vol, fromBar, toBar);
        if (clap)
            Steps(ChClap, InsClap, {4, 12}, vol * 5 / 8, fromBar, toBar);
    }
    // Hat volumes are given on the scale of the other drums; the hats sit 3 dB above it.
    static int HatVolume(int vol) { return std::min(64, vol * 141 / 100); }
    void OffbeatHats(int vol, int fromBar = 0, int toBar = 4)
    {
        Steps(ChHat, InsClosedHat, {2, 6, 10, 14}, HatVolume(vol), fromBar, toBar);
    }
    void SixteenthHats(int vol, int fromBar = 0, int toBar = 4)
    {
        // Accents on the off-beat eighths, ghosts between, so the line swings a little.
        static constexpr int Shape[4] = {55, 35, 100, 40};
        for (int row = fromBar * StepsPerBar; row < toBar * StepsPerBar; ++row)
            Drum(row, ChHat, InsClosedHat, HatVolume(vol) * Shape[row % 4] / 100);
    }
    void OpenHats(int vol, int fromBar = 0, int toBar = 4)
    {
        Steps(ChOpenHat, InsOpenHat, {2, 6, 10, 14}, vol, fromBar, toBar);
    }

    // A snare roll over rows [from, to) swelling from vol0 to vol1, doubled to 32nd notes
    // for its last beat by a note delayed half a row on the clap channel.
    void SnareRoll(int from, int to, int vol0, int vol1)
    {
        for (int row = from; row < to; ++row) {
            const int vol = vol0 + (vol1 - vol0) * (row - from) / std::max(1, to - from - 1);
            Drum(row, ChSnare, InsSnare, vol);
            if (row >= to - 4) {
                Drum(row, ChClap, InsSnare, vol * 3 / 4);
                Effect(row, ChClap, ItCmdSpecial, 0xD3);
            }
        }
    }

    void Pads(const TProgression& p, int vol)
    {
        for (int bar = 0; bar < 4; ++bar)
            for (int v = 0; v < 3; ++v)
                Note(bar * StepsPerBar, ChPad1 + v, p[bar]->Pad[v], InsPad, vol);
    }

    // The pads duck on every kick and swell back over the beat, as if the kick were
    // squeezing them through a compressor: drop to `low`, then slide up by 2 on each of the
    // 15 ticks of the next three rows.
    void Pump(int low, int fromBar = 0, int toBar = 4)
    {
        for (int row = fromBar * StepsPerBar; row < toBar * StepsPerBar; row += 4)
            for (int ch : {ChPad1, ChPad2, ChPad3}) {
                Pattern.At(row, ch).Volume = low;
                for (int r = row; r < row + 3; ++r)
                    Effect(r, ch, ItCmdVolSlide, 0x20);
            }
    }

    // The bass: "offbeat" plays the root on every off-beat eighth, "rolling" fills the three
    // sixteenths after each kick, the last one an octave up.
    void OffbeatBass(const TProgression& p, int vol, int fromBar = 0, int toBar = 4)
    {
        for (int bar = fromBar; bar < toBar; ++bar)
            for (int beat = 0; beat < 4; ++beat)
                Note(bar * StepsPerBar + beat * 4 + 2, ChBass, p[bar]->Root + 12, InsBass, vol);
    }
    void RollingBass(const TProgression& p, int vol, int fromBar = 0, int toBar = 4)
    {
        for (int bar = fromBar; bar < toBar; ++bar)
            for (int beat = 0; beat < 4; ++beat) {
                const int row = bar * StepsPerBar + beat * 4, root = p[bar]->Root;
                Note(row + 1, ChBass, root, InsBass, vol * 80 / 100);
                Note(row + 2, ChBass, root, InsBass, vol * 70 / 100);
                Note(row + 3, ChBass, root + 12, InsBass, vol);
            }
    }
    void LongBass(const TProgression& p, int vol)
    {
        for (int bar = 0; bar < 4; ++bar) {
            Note(bar * StepsPerBar, ChBass, p[bar]->Root, InsBass, vol);
            Note(bar * StepsPerBar + 10, ChBass, p[bar]->Root + 12, InsBass, vol * 3 / 4);
        }
    }

    // Up and down the chord in a six-step cycle against the four-step beat, with a quieter
    // copy three sixteenths late on the other side: the dotted-eighth echo of a delay unit.
    void Arpeggio(const TProgression& p, int vol, int fromRow = 0, int toRow = Rows)
    {
        static constexpr int Cycle[6] = {0, 1, 2, 3, 2, 1};
        for (int row = fromRow; row < toRow; ++row) {
            const TChord& chord = *p[row / StepsPerBar];
            const int v = std::min(64, (row % 4 == 0 ? vol : vol * 3 / 4) * 7 / 5);
            const int note = chord.Arp[Cycle[row % 6]];
            Note(row, ChArp, note, InsPluck, v);
            if (row + 3 < Rows)
                Note(row + 3, ChArpEcho, note, InsPluck, v * 2 / 5);
        }
    }

    void Melody(const char* const bars[4], int ins, int vol, int transpose = 0)
    {
        for (int bar = 0; bar < 4; ++bar) {
            std::istringstream in(bars[bar]);
            std::string token;
            for (int step = 0; step < StepsPerBar && in >> token; ++step) {
                const int row = bar * StepsPerBar + step;
                if (token == ".")
                    continue;
                const int echoRow = row + 3;
                if (token == "-") {
                    Stop(row, ChLead);
                    if (echoRow < Rows)
                        Stop(echoRow, ChLeadEcho);
                    continue;
                }
                const int note = ParseNote(token) + transpose;
                Note(row, ChLead, note, ins, vol);
                if (echoRow < Rows)
                    Note(echoRow, ChLeadEcho, note, ins, vol * 2 / 5);
            }
        }
    }

    void Crash(int row, int vol) { Drum(row, ChFx, InsCrash, vol); }
    void Impact(int row, int vol) { Drum(row, ChFx, InsImpact, vol); }
    void Riser(int row, int vol) { Drum(row, ChRiser, InsRiser, vol); }
};

const TProgression Main = {&Am, &F, &C, &G};
const TProgression Wall = {&Dm, &Am, &F, &G};
const TProgression Stack = {&Dm, &Am, &F, &E};
const TProgression Knots = {&F, &G, &Em, &Am};

// Order 0: the shell appears. Pads and a four-on-the-floor kick from the first row (the
// shell pulses from the start); hats, snare and the arpeggio come in bar by bar.
TItPattern Order0()
{
    TArranger a;
    a.Crash(0, 36);
    a.Pads(Main, 44);
    a.FourOnTheFloor(58);
    a.OffbeatHats(26, 1, 2);
    a.OffbeatHats(34, 2, 4);
    a.Backbeat(44, false, 2, 4);
    a.Arpeggio(Main, 18, 32, 48);
    a.Arpeggio(Main, 26, 48, 64);
    a.Drum(62, ChSnare, InsSnare, 40);
    a.Drum(63, ChSnare, InsSnare, 50);
    return a.Pattern;
}

// Order 1: the shell builds up. The bass arrives; a snare pick-up before each bar marks the
// shell's colour changes, and the last bar rises into a short silence as the shell collapses.
TItPattern Order1()
{
    TArranger a;
    a.Pads(Main, 46);
    a.FourOnTheFloor(60, 0, 3);
    a.Steps(ChKick, InsKick, {0, 4, 8}, 60, 3, 4);
    a.Backbeat(52, false, 0, 3);
    a.OffbeatBass(Main, 44, 0, 2);
    a.RollingBass(Main, 46, 2, 3);
    a.OffbeatBass(Main, 44, 3, 4);
    a.OffbeatHats(36, 0, 2);
    a.SixteenthHats(38, 2, 3);
    a.Arpeggio(Main, 28, 0, 56);
    for (int bar = 0; bar < 3; ++bar) {
        a.Drum(bar * StepsPerBar + 14, ChSnare, InsSnare, 46);
        a.Drum(bar * StepsPerBar + 15, ChSnare, InsSnare, 58);
        a.Drum(bar * StepsPerBar + 14, ChOpenHat, InsOpenHat, 30);
    }
    a.Riser(48, 48);
    a.SnareRoll(48, 60, 18, 60);
    for (int ch : {ChBass, ChArp, ChArpEcho})
        a.Stop(60, ch);
    return a.Pattern;
}

// Order 2: the tower. The full groove and the main melody.
TItPattern Order2()
{
    TArranger a;
    a.Crash(0, 46);
    a.Impact(0, 40);
    a.Pads(Main, 40);
    a.Pump(16);
    a.FourOnTheFloor(62);
    a.Backbeat(56, true);
    a.SixteenthHats(38);
    a.OpenHats(22);
    a.RollingBass(Main, 50);
    a.Arpeggio(Main, 20);
    a.Melody(MelodyMain, InsLead, 46);
    a.Drum(62, ChSnare, InsSnare, 44);
    a.Drum(63, ChSnare, InsSnare, 56);
    return a.Pattern;
}

// Order 3: the wall. Three beats of held breath with a swelling roll, the strike of the two
// heavy boxes on the fourth (3.19), then the band over hats busy as the falling boxes.
TItPattern Order3()
{
    TArranger a;
    a.Pads(Wall, 42);
    a.Pump(16, 1, 4);
    a.Steps(ChKick, InsKick, {0, 4, 8}, 60, 0, 1);
    a.SnareRoll(8, 12, 24, 50);
    a.OffbeatBass(Wall, 40, 0, 1);
    a.Impact(12, 64);
    a.Drum(12, ChKick, InsKick, 64);
    a.Drum(12, ChRiser, InsCrash, 54);
    a.FourOnTheFloor(62, 1, 4);
    a.Backbeat(54, true, 1, 4);
    a.SixteenthHats(42, 1, 4);
    a.OpenHats(26, 1, 4);
    a.RollingBass(Wall, 50, 1, 4);
    a.Arpeggio(Wall, 26, 16, 64);
    a.Drum(60, ChSnare, InsSnare, 40);
    a.Drum(61, ChSnare, InsSnare, 46);
    a.Drum(62, ChSnare, InsSnare, 52);
    a.Drum(63, ChSnare, InsSnare, 58);
    return a.Pattern;
}

// Order 4: the stack of boxes dropped in layers; a driving groove under the second melody.
TItPattern Order4()
{
    TArranger a;
    a.Crash(0, 44);
    a.Pads(Stack, 38);
    a.Pump(14);
    a.FourOnTheFloor(62);
    a.Backbeat(54, true);
    a.SixteenthHats(40);
    a.OpenHats(24);
    a.RollingBass(Stack, 50);
    a.Melody(MelodyStack, InsLead, 46);
    a.Arpeggio(Stack, 14);
    return a.Pattern;
}

// Orders 5 and 6: the tumbling knots. Half time, with a crash and a low boom on every camera
// cut (each bar); bells answer the chords. Order 6 pulls back under the credits with the
// long melody and ends on a roll that lifts into the shell's return.
TItPattern Order5()
{
    TArranger a;
    for (int bar = 0; bar < 4; ++bar) {
        a.Crash(bar * StepsPerBar, bar == 0 ? 48 : 36);
        a.Drum(bar * StepsPerBar, ChRiser, InsImpact, 34);
    }
    a.Pads(Knots, 46);
    a.Steps(ChKick, InsKick, {0, 10}, 60);
    a.Steps(ChSnare, InsSnare, {8}, 54);
    a.Steps(ChClap, InsClap, {8}, 30);
    a.OffbeatHats(30);
    a.LongBass(Knots, 50);
    for (int bar = 0; bar < 4; ++bar) {
        const TChord& chord = *Knots[bar];
        static constexpr int Steps[4] = {0, 3, 6, 10};
        for (int i = 0; i < 4; ++i)
            a.Note(bar * StepsPerBar + Steps[i], ChBell, chord.Arp[(bar + i) % 4], InsBell, 30 - 4 * i);
    }
    a.Arpeggio(Knots, 14, 32, 64);
    return a.Pattern;
}

TItPattern Order6()
{
    TArranger a;
    a.Pads(Knots, 44);
    a.Steps(ChKick, InsKick, {0, 10}, 58, 0, 3);
    a.Steps(ChSnare, InsSnare, {8}, 50, 0, 3);
    a.SixteenthHats(30, 0, 3);
    a.LongBass(Knots, 48);
    a.Arpeggio(Knots, 18);
    a.Melody(MelodyCredits, InsLead, 44, -12);
    for (int bar = 0; bar < 4; ++bar)
        a.Note(bar * StepsPerBar, ChBell, Knots[bar]->Arp[3], InsBell, 24);
    a.FourOnTheFloor(58, 3, 4);
    a.Riser(48, 50);
    a.SnareRoll(52, 64, 20, 60);
    return a.Pattern;
}

// Order 7: the shell again, the groove without the melody.
TItPattern Order7()
{
    TArranger a;
    a.Crash(0, 50);
    a.Impact(0, 36);
    a.Pads(Main, 42);
    a.Pump(16);
    a.FourOnTheFloor(62);
    a.Backbeat(56, true);
    a.SixteenthHats(40);
    a.OpenHats(22, 2, 4);
    a.RollingBass(Main, 50);
    a.Arpeggio(Main, 28);
    a.Drum(60, ChSnare, InsSnare, 44);
    a.Drum(61, ChSnare, InsSnare, 50);
    a.Drum(62, ChSnare, InsSnare, 56);
    a.Drum(63, ChSnare, InsSnare, 62);
    return a.Pattern;
}

// Order 8: the finale, everything at once with the melody an octave up, a last roll, and the
// jump back to the first order.
TItPattern Order8()
{
    TArranger a;
    a.Crash(0, 54);
    a.Impact(0, 40);
    a.Crash(32, 44);
    a.Pads(Main, 40);
    a.Pump(16, 0, 3);
    a.FourOnTheFloor(62, 0, 4);
    a.Backbeat(56, true, 0, 3);
    a.SixteenthHats(40, 0, 3);
    a.OpenHats(24, 0, 3);
    a.RollingBass(Main, 50);
    a.Arpeggio(Main, 20);
    a.Melody(MelodyMain, InsLead, 42, 12);
    for (int bar = 0; bar < 4; ++bar)
        a.Note(bar * StepsPerBar, ChBell, Main[bar]->Arp[3] + 12, InsBell, 22);
    a.SnareRoll(48, 64, 22, 62);
    a.Effect(Rows - 1, ChRiser, ItCmdJump, 0);
    return a.Pattern;
}

TItInstrument MakeInstrument(const std::string& name, TItSample sample, int nna, int fadeOut,
                             int globalVolume, std::vector<TItEnvelopeNode> env = {}, int sustain = -1)
{
    TItInstrument ins;
    ins.Name = name;
    ins.Sample = std::move(sample);
    ins.NewNoteAction = nna;
    ins.FadeOut = fadeOut;
    ins.GlobalVolume = globalVolume;
    ins.VolumeEnvelope = std::move(env);
    ins.SustainNode = sustain;
    return ins;
}

}  // namespace

TItModule ComposeTune()
{
    constexpr int Cut = 0, Fade = 3;
    TItModule m;
    m.Title = "Tarvo!";
    m.InitialSpeed = 6;
    m.InitialTempo = 125;
    m.GlobalVolume = 128;
    m.MixVolume = 72;
    m.ChannelPan.assign(ChannelPan.begin(), ChannelPan.end());
    m.ChannelVolume.assign(ChannelCount, 64);

    // Envelope times are in ticks of 20 ms.
    m.Instruments.push_back(
        MakeInstrument("bass", SynthBass(), Cut, 64, 110, {{0, 64}, {4, 56}, {14, 44}}, 2));
    m.Instruments.push_back(MakeInstrument("pad", SynthPad(), Fade, 10, 64, {{0, 0}, {30, 64}}, 1));
    m.Instruments.push_back(MakeInstrument("pluck", SynthPluck(), Fade, 48, 128));
    m.Instruments.push_back(
        MakeInstrument("lead", SynthLead(), Fade, 48, 110, {{0, 30}, {2, 64}, {10, 52}}, 2));
    m.Instruments.push_back(MakeInstrument("closed hat", SynthClosedHat(), Cut, 0, 128));
    m.Instruments.push_back(MakeInstrument("open hat", SynthOpenHat(), Cut, 0, 120));
    m.Instruments.push_back(MakeInstrument("clap", SynthClap(), Cut, 0, 128));
    m.Instruments.push_back(MakeInstrument("crash", SynthCrash(), Fade, 0, 80));
    m.Instruments.push_back(MakeInstrument("impact", SynthImpact(), Fade, 0, 118));
    m.Instruments.push_back(MakeInstrument("riser", SynthRiser(), Cut, 0, 70));
    m.Instruments.push_back(MakeInstrument("kick", SynthKick(), Cut, 0, 100));
    m.Instruments.push_back(MakeInstrument("snare", SynthSnare(), Cut, 0, 128));
    m.Instruments.push_back(MakeInstrument("bell", SynthBell(), Fade, 0, 80));

    TItPattern (*const orders[])() = {Order0, Order1, Order2, Order3, Order4, Order5, Order6, Order7, Order8};
    for (auto* order : orders) {
        m.Orders.push_back(static_cast<int>(m.Patterns.size()));
        m.Patterns.push_back(order());
    }
    return m;
}
