// The show through a sound server of its own, on a pseudo-terminal: the cyborg shell's
// pulses must appear when the hits that cause them are heard. The sink's recording is placed
// on the test's clock by when its pieces arrived, and lined up with the tune rendered offline
// to find where each hit is in it; the pictures are timed by when their bytes arrived.
#include "app/PtyShow.h"
#include "audio/Dynamic_Bass.h"
#include "av/SoundServer.h"
#include "common/VtermScreen.h"
#include "compose/Composition.h"
#include "compose/ItWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int32_t Rate = TSoundServer::Rate;
constexpr int32_t RowFrames = 6 * 882;  // 6 ticks of 20 ms
constexpr int32_t MeasuredRows = 2 * 64;
constexpr int Columns = 80;
constexpr int Rows = 50;

std::string Folder()
{
    const char* out = std::getenv("TARVO_OUT");
    return out ? out : TARVO_OUT_DIR;
}

struct TTune {
    std::vector<float> Mono;
    std::vector<int32_t> HitRows;  // rows from the start where a pulse begins
};

// The tune as the show's archive has it, rendered through the audio layer, with the rows where
// instrument 11 or 12 starts a pulse: a hit four rows or more after the one before, by when
// that one's pulse has faded.
TTune RenderTune()
{
    static int32_t order = 0, row = 0, lastHit = -100;
    static std::vector<int32_t> hits;
    hits.clear();
    lastHit = -100;
    const std::vector<uint8_t> bytes = WriteItModule(ComposeTune());
    LoadBass("bass.dll");
    BASS_Init(0, Rate, 0, nullptr, nullptr);
    const HMUSIC music = BASS_MusicLoad(-1, bytes.data(), 0, static_cast<DWORD>(bytes.size()), 0, 0);
    const auto onRow = [](HSYNC, DWORD, DWORD data, void*) {
        order = static_cast<int32_t>(data & 0xFFFF);
        row = static_cast<int32_t>(data >> 16);
    };
    const auto onHit = [](HSYNC, DWORD, DWORD, void*) {
        const int32_t at = 64 * order + row;
        if (at - lastHit >= 4)
            hits.push_back(at);
        lastHit = at;
    };
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, ~0ULL, onRow, nullptr);
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICINST, 0xFFFFFFFFFFFF000BULL, onHit, nullptr);
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICINST, 0xFFFFFFFFFFFF000CULL, onHit, nullptr);
    BASS_ChannelPlay(music, 1);
    TTune tune;
    std::vector<float> stereo(2 * static_cast<size_t>(RowFrames));
    for (int32_t r = 0; r < MeasuredRows + 8; ++r) {
        RenderMusic(music, stereo.data(), RowFrames);
        for (int32_t i = 0; i < RowFrames; ++i)
            tune.Mono.push_back(stereo[2 * static_cast<size_t>(i)] + stereo[2 * static_cast<size_t>(i) + 1]);
    }
    UnloadBass();
    std::copy_if(hits.begin(), hits.end(), std::back_inserter(tune.HitRows),
                 [](int32_t r) { return r < MeasuredRows; });
    return tune;
}

// Loudness in blocks of `block` samples.
std::vector<double> Envelope(const std::vector<float>& mono, size_t block)
{
    std::vector<double> e(mono.size() / block);
    for (size_t b = 0; b < e.size(); ++b)
        for (size_t i = 0; i < block; ++i)
            e[b] += std::abs(mono[b * block + i]);
    return e;
}

// Where `part` lies in `whole` (whole[lag + i] ~ part[i]), over lags [from, to).
int64_t BestLag(const std::vector<float>& whole, const std::vector<float>& part, int64_t from, int64_t to,
                size_t length)
{
    double best = -1e300;
    int64_t bestLag = from;
    for (int64_t lag = std::max<int64_t>(from, 0); lag < to; ++lag) {
        if (static_cast<size_t>(lag) + length > whole.size())
            break;
        double sum = 0;
        for (size_t i = 0; i < length; ++i)
            sum += static_cast<double>(whole[static_cast<size_t>(lag) + i]) * part[i];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}

// The recorded sample at which the tune's first sample sounds, no earlier than `earliest` and
// within a few seconds of it (the tune repeats itself, so it must not be looked for further):
// first by loudness in 10 ms blocks, then sample by sample around that.
int64_t TuneStart(const std::vector<float>& recorded, const std::vector<float>& tune, int64_t earliest)
{
    constexpr size_t block = 441;
    const auto toFloat = [](const std::vector<double>& v) { return std::vector<float>(v.begin(), v.end()); };
    const std::vector<float> recordedEnvelope = toFloat(Envelope(recorded, block));
    const std::vector<float> tuneEnvelope = toFloat(Envelope(tune, block));
    const size_t blocks = std::min<size_t>(tuneEnvelope.size(), 1000);
    const int64_t first = earliest / static_cast<int64_t>(block);
    const int64_t coarse = BestLag(recordedEnvelope, tuneEnvelope, first,
                                   first + 3 * Rate / static_cast<int64_t>(block), blocks);
    const int64_t around = coarse * static_cast<int64_t>(block);
    return BestLag(recorded, tune, around - 2 * static_cast<int64_t>(block),
                   around + 2 * static_cast<int64_t>(block), 2 * Rate);
}

// How much of the screen is lit: cells that are not blank on black.
int LitCells(const TVtermScreen& screen)
{
    int lit = 0;
    for (int r = 0; r < screen.Rows(); ++r)
        for (int c = 0; c < screen.Columns(); ++c) {
            const TScreenCell cell = screen.Cell(c, r);
            lit += cell.Bg != 0 || (cell.Code != U' ' && cell.Fg != 0);
        }
    return lit;
}

struct TPicture {
    double Time;  // when its last byte arrived
    int Lit;
};

// The pieces of output as whole pictures: a frame's bytes come in one burst, and a pause of a
// few milliseconds ends it.
std::vector<TPicture> Pictures(const std::string& output,
                               const std::vector<std::pair<double, size_t>>& pieces)
{
    TVtermScreen screen(Columns, Rows);
    std::vector<TPicture> pictures;
    size_t written = 0;
    for (const auto& [time, size] : pieces) {
        screen.Write(std::string_view(output).substr(written, size - written));
        written = size;
        const TPicture picture{time, LitCells(screen)};
        if (!pictures.empty() && time - pictures.back().Time < 0.004)
            pictures.back() = picture;
        else
            pictures.push_back(picture);
    }
    return pictures;
}

// Where a pulse begins within the window: the picture from which the shell grows the most over
// the four ticks that a pulse grows for. -1 when the window has no such pictures.
double PulseStart(const std::vector<TPicture>& pictures, double from, double to)
{
    int largest = 0;
    double start = -1;
    for (size_t i = 1; i + 3 < pictures.size(); ++i) {
        const int growth = pictures[i + 3].Lit - pictures[i - 1].Lit;
        if (pictures[i].Time >= from && pictures[i].Time < to && growth > largest) {
            largest = growth;
            start = pictures[i].Time;
        }
    }
    return start;
}

TEST(AudioVisual, PulsesShowWithinAFrameOfTheirHits)
{
    TSoundServer server;
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    const TTune tune = RenderTune();
    ASSERT_GE(tune.HitRows.size(), 20u);
    ASSERT_TRUE(server.StartRecording());

    std::vector<std::string> environment = server.ClientEnvironment();
    environment.push_back("TERM=xterm-256color");
    TPtyShow show;
    ASSERT_TRUE(show.Start(Folder() + "/tarvo-demo", Folder(), Columns, Rows, environment, "",
                           {"--shades", "pattern", "--seed", "0"}));
    // Every piece of output with the time it arrived.
    std::vector<std::pair<double, size_t>> pieces;
    const double end = SteadySeconds() + 20.0;
    while (SteadySeconds() < end && show.Running()) {
        const size_t before = show.Output.size();
        show.Pump(2);  // whole milliseconds: 1 would end before it read
        if (show.Output.size() != before)
            pieces.emplace_back(SteadySeconds(), show.Output.size());
    }
    show.Type("\x1b");
    int status = 0;
    EXPECT_TRUE(show.WaitExit(5000, status));
    server.StopRecording();

    const std::vector<TPicture> pictures = Pictures(show.Output, pieces);

    std::vector<float> recorded(server.Samples.size() / 2);
    for (size_t i = 0; i < recorded.size(); ++i)
        recorded[i] = (server.Samples[2 * i] + server.Samples[2 * i + 1]) / 32768.0f;
    ASSERT_GT(recorded.size(), static_cast<size_t>(16 * Rate)) << "the sink recorded too little";
    ASSERT_FALSE(pieces.empty());
    // The show starts its music after it wrote its first words, never before.
    const int64_t start = TuneStart(
        recorded, tune.Mono, static_cast<int64_t>((pieces.front().first - server.FirstSampleTime) * Rate));

    std::vector<double> offsets;
    for (int32_t row : tune.HitRows) {
        const double heard =
            server.FirstSampleTime + static_cast<double>(start + int64_t{row} * RowFrames) / Rate;
        // Pulses come four rows (480 ms) apart: a window of 200 ms either side finds only this one.
        const double seen = PulseStart(pictures, heard - 0.2, heard + 0.2);
        if (seen >= 0)
            offsets.push_back(seen - heard);
    }
    ASSERT_EQ(offsets.size(), tune.HitRows.size()) << "every pulse shows";
    // Some windows hold a larger growth of the picture than the pulse (the scene moves on, the
    // shell turns): those readings lie far from the rest, and the average is over the others,
    // within three frames of the median, which must be at least half of them (here 19 to 20 of 25).
    std::sort(offsets.begin(), offsets.end());
    const double median = offsets[offsets.size() / 2];
    std::vector<double> pulses;
    std::copy_if(offsets.begin(), offsets.end(), std::back_inserter(pulses),
                 [median](double o) { return std::abs(o - median) <= 0.05; });
    std::string all;
    for (double o : offsets)
        all += std::to_string(static_cast<int>(std::lround(1000 * o))) + " ";
    ASSERT_GE(2 * pulses.size(), offsets.size()) << "offsets in ms: " << all;
    const double mean =
        std::accumulate(pulses.begin(), pulses.end(), 0.0) / static_cast<double>(pulses.size());
    RecordProperty("mean_offset_ms", std::to_string(1000 * mean));
    RecordProperty("offsets_ms", all);
    EXPECT_LE(std::abs(mean), 0.017) << "the picture is " << 1000 * mean
                                     << " ms after the sound on average over " << pulses.size()
                                     << " pulses; offsets in ms: " << all;
}

}  // namespace
