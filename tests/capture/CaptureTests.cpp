// tarvo-capture as a user runs it: what each kind of file holds, held against the show's own
// model of the terminal, the music as rendered offline, and the capture's own frame pictures;
// and what bad input and Ctrl-C leave behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConsoleScreen.h"
#include "MediaFiles.h"
#include "app/Consoles.h"
#include "audio/Dynamic_Bass.h"
#include "capture/ShowCapture.h"
#include "common/CellPictures.h"
#include "common/OfflineShow.h"
#include "common/TerminalPictures.h"
#include "common/VtermScreen.h"
#include "globals/Globals.h"
#include "platform/TerminalSequences.h"
#include "surfaces/SystemSurfaces.h"

namespace {

// A stretch where the first scene comes in, long enough for a second of music.
constexpr double From = 1.40;
constexpr double To = 1.56;
constexpr char Range[] = "--from 1.40 --to 1.56 ";

std::string Folder()
{
    static const std::string folder = [] {
        std::string pattern =
            std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/capture-XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    // Registered once the folder's name is made, so it runs before that name is destroyed.
    [[maybe_unused]] static const bool removedAtExit =
        std::atexit([] { std::filesystem::remove_all(Folder()); }) == 0;
    return folder;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

struct TRun {
    int Status = -1;
    std::string Errors;  // what it wrote on standard error
};

// Runs tarvo-capture in the folder with the archive, as a user does, after the shell commands
// `first`.
TRun Capture(const std::string& arguments, const std::string& first = "true")
{
    const std::string errors = Folder() + "/errors.txt";
    const int raw = std::system(
        ("cd " TARVO_OUT_DIR " && " + first + " && ./tarvo-capture " + arguments + " >/dev/null 2>" + errors)
            .c_str());
    TRun run;
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errors);
    run.Errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// The same range captured once into each kind of file the tests look at.
const std::string& Captured(const std::string& extension)
{
    static std::string paths[3];
    static const char* const kinds[] = {"cast", "mp4", "wav"};
    for (int i = 0; i < 3; ++i)
        if (extension == kinds[i]) {
            if (paths[i].empty()) {
                paths[i] = Folder() + "/range." + extension;
                const TRun run = Capture(Range + paths[i]);
                EXPECT_EQ(run.Status, 0) << run.Errors;
            }
            return paths[i];
        }
    ADD_FAILURE() << extension;
    return paths[0];
}

struct TCast {
    int32_t Width = 0, Height = 0;
    std::vector<double> Times;
    std::vector<std::string> Frames;
};

// The cast as an independent reader (Python's json) takes it.
TCast ReadCast(const std::string& path)
{
    TCast cast;
    FILE* pipe =
        popen(("/usr/bin/python3 " TARVO_SOURCE_DIR "/tests/capture/cast_events.py " + path).c_str(), "r");
    size_t count = 0;
    if (pipe == nullptr || std::fscanf(pipe, "%d %d %zu\n", &cast.Width, &cast.Height, &count) != 3)
        return cast;
    for (size_t i = 0; i < count; ++i) {
        double seconds = 0;
        size_t length = 0;
        if (std::fscanf(pipe, "%lf %zu", &seconds, &length) != 2 || std::fgetc(pipe) != '\n')
            break;
        std::string bytes(length, '\0');
        if (std::fread(bytes.data(), 1, length, pipe) != length)
            break;
        cast.Times.push_back(seconds);
        cast.Frames.push_back(std::move(bytes));
    }
    pclose(pipe);
    return cast;
}

// The console's picture at every frame the capture of [From, To) takes, from the show itself.
std::vector<TConsoleFrame> ShowFrames()
{
    std::vector<TConsoleFrame> frames;
    float drawnAt = 0, previous = 0;
    bool over = false;
    // The show as the capture runs it for the same arguments.
    const char* const arguments[] = {"tarvo-capture", "out.cast"};
    TCaptureOptions options;
    std::string error;
    EXPECT_TRUE(ParseCaptureOptions(2, arguments, options, error)) << error;
    TOfflineShow show = OfflineShowFor(options);
    show.AtFrame = [&](TMemoryTerminal&) {
        if (drawnAt >= From && drawnAt < To && !over)
            frames.push_back(TConsoleFrame::Now());
        over = over || (drawnAt >= To || drawnAt < previous);
        return !over;
    };
    show.AtMusic = [&](TMemoryTerminal&, std::span<const float>, bool) {
        previous = drawnAt;
        drawnAt = MusicPosition.load();
    };
    // The show looks for its archive in the current folder.
    EXPECT_EQ(chdir(TARVO_OUT_DIR), 0);
    EXPECT_TRUE(RunShowOffline(show));
    return frames;
}

TEST(Capture, CastIsAsciicastWhoseBytesReplayToTheShowsCells)
{
    const TCast cast = ReadCast(Captured("cast"));
    ASSERT_EQ(cast.Width, 80);
    ASSERT_EQ(cast.Height, 25);
    const auto cells = ShowFrames();
    ASSERT_GT(cells.size(), 60u);
    // Every frame, then the terminal given back as the show gives it back.
    ASSERT_EQ(cast.Frames.size(), cells.size() + 1);
    TVtermScreen screen(cast.Width, cast.Height);
    for (size_t i = 0; i < cast.Frames.size(); ++i) {
        EXPECT_NEAR(cast.Times[i], static_cast<double>(i) / 60, 1e-6);
        // The title names the program, never the folder it runs from.
        EXPECT_EQ(cast.Frames[i].find(TARVO_OUT_DIR), std::string::npos) << "frame " << i;
        if (i == cells.size())
            break;
        screen.Write(cast.Frames[i]);
        ASSERT_EQ(cells[i].Difference(screen), "") << "frame " << i;
    }
    EXPECT_NE(cast.Frames[0].find("\x1b]2;tarvo-capture\a"), std::string::npos);
    EXPECT_EQ(cast.Frames.back(), Vt::GiveBack);
}

TEST(Capture, KnowsHowManyFramesItTakesBeforeItStarts)
{
    // From the start (the first frame at position 0), a stretch, to the music's end at 25 fps,
    // two visits (the second running into the music's end).
    for (const char* range :
         {"--to 0.2", "--from 1.40 --to 1.56", "--fps 25 --from 8.9", "--fps 10 --visit 0.2,8.8"}) {
        const std::string file = Folder() + "/count.cast";
        ASSERT_EQ(Capture(std::string(range) + " " + file).Status, 0) << range;
        const size_t frames = ReadCast(file).Frames.size() - 1;  // the last gives the terminal back
        std::string arguments = std::string("tarvo-capture ") + range + " out.cast";
        std::vector<char*> argv;
        for (char* word = std::strtok(arguments.data(), " "); word != nullptr;
             word = std::strtok(nullptr, " "))
            argv.push_back(word);
        TCaptureOptions options;
        std::string error;
        ASSERT_TRUE(ParseCaptureOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
        // The count reads the archive as the show does, from the current folder.
        ASSERT_EQ(chdir(TARVO_OUT_DIR), 0);
        EXPECT_EQ(CapturedFrames(options), static_cast<int64_t>(frames)) << range;
    }
}

std::vector<float> ReadWavSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<float>(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                                  static_cast<uint8_t>(bytes[i + 1]) << 8)) /
                          32767.0f);
    return samples;
}

// The best normalised correlation of b against a over shifts up to `most` stereo samples, over
// `length` samples of a: a codec's start-up delay moves its output a little.
double Correlation(const std::vector<float>& a, const std::vector<float>& b, size_t length, size_t most)
{
    double best = -1;
    for (size_t shift = 0; shift <= most; ++shift) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = 0; i < length && 2 * shift + i < b.size(); ++i) {
            const double x = a[i], y = b[2 * shift + i];
            ab += x * y, aa += x * x, bb += y * y;
        }
        if (aa > 0 && bb > 0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

// The capture's own picture of cast frame `frame`: the bytes up to it through libvterm, drawn.
TSystemSurface CastPicture(const TCast& cast, size_t frame)
{
    TVtermScreen screen(cast.Width, cast.Height);
    TCellPainter painter(8, 16, TShadeStyle::Pattern);
    TTerminalPicture picture(painter);
    TSystemSurface surface;
    for (size_t i = 0; i <= frame; ++i)
        screen.Write(cast.Frames[i]);
    picture.Paint(screen, surface);
    return surface;
}

struct TPictureError {
    double Mean = 0;  // over every channel of every pixel, out of 255
    double Far = 0;   // the share of pixels with a channel off by more than 32
};

// The decoded picture against the surface, each surface pixel held against the top left one of
// the `scale` x `scale` pixels the video made of it.
TPictureError PictureError(const TDecodedMedia& media, const TSystemSurface& surface, int32_t scale)
{
    TPictureError e;
    int64_t far = 0;
    for (int32_t y = 0; y < surface.Height; ++y)
        for (int32_t x = 0; x < surface.Width; ++x) {
            const uint32_t got = media.Picture[static_cast<size_t>(y * scale * media.Width + x * scale)];
            const uint32_t meant = surface.ScanLine(y)[x];
            int32_t worst = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int32_t d = std::abs(static_cast<int32_t>((got >> shift) & 255) -
                                           static_cast<int32_t>((meant >> shift) & 255));
                e.Mean += d;
                worst = std::max(worst, d);
            }
            far += worst > 32;
        }
    const double pixels = static_cast<double>(surface.Width) * surface.Height;
    e.Mean /= 3 * pixels;
    e.Far = static_cast<double>(far) / pixels;
    return e;
}

TEST(Capture, VideoHasEveryFrameTheMusicAndTheCapturesPictures)
{
    const TCast cast = ReadCast(Captured("cast"));
    const size_t frames = cast.Frames.size() - 1;  // the last event gives the terminal back
    ASSERT_GT(frames, 60u);
    const size_t still = frames - 5;
    // The one-pixel dots of the shades keep their colours: doubled at 4:2:0 by default, or at
    // 4:4:4 in the size of the picture.
    struct TCase {
        std::string File;
        int32_t Scale;
    };
    // The WAV is the music exactly as rendered offline, one frame's share per frame.
    const std::vector<float> wav = ReadWavSamples(Captured("wav"));
    EXPECT_EQ(wav.size(), frames * 2 * 735);
    ASSERT_GE(wav.size(), 2u * 44100);
    const std::string full = Folder() + "/full.webm";
    ASSERT_EQ(Capture(std::string("--chroma 444 ") + Range + full).Status, 0);
    for (const TCase& c : {TCase{Captured("mp4"), 2}, TCase{full, 1}}) {
        TDecodedMedia media;
        ASSERT_TRUE(DecodeMedia(c.File, static_cast<int64_t>(still), media)) << c.File;
        EXPECT_EQ(media.Frames, static_cast<int64_t>(frames)) << c.File;
        EXPECT_NEAR(media.Seconds, static_cast<double>(frames) / 60, 0.05) << c.File;
        EXPECT_GT(Correlation(wav, media.Music, 2 * 44100, 2048), 0.9) << c.File;

        // The decoded still is the capture's picture of that frame, not of one a little earlier.
        ASSERT_EQ(media.Width, 640 * c.Scale) << c.File;
        ASSERT_EQ(media.Height, 400 * c.Scale) << c.File;
        const TPictureError same = PictureError(media, CastPicture(cast, still), c.Scale);
        const TPictureError other = PictureError(media, CastPicture(cast, still - 30), c.Scale);
        EXPECT_LT(same.Mean, 3.0) << c.File;
        EXPECT_LT(same.Far, 0.02) << c.File;
        EXPECT_GT(other.Mean, same.Mean + 3.0) << c.File;
    }
}

TEST(Capture, BadInputGetsOneLineAStatusAndNoFile)
{
    struct TCase {
        const char* Arguments;
        const char* File;
        int Status;
        const char* Says;
    };
    const std::string folder = Folder();
    const TCase cases[] = {
        {"--to 1 out.avi", "out.avi", 2, "unknown kind of file"},
        {"--from 3 --to 2 out.cast", "out.cast", 2, "--from must come before --to"},
        {"--from 9.5 out.cast", "out.cast", 2, "--from takes a music position from 0 to 9"},
        {"--fps 0 out.cast", "out.cast", 2, "--fps"},
        {"--to 1 /nonexistent/folder/out.mp4", "", 1, "cannot write /nonexistent/folder/out.mp4"},
        {"--fps 60 out.gif", "out.gif", 2, "a GIF plays at most 50 frames a second"},
        // Refused before the 16 GiB it would take are asked for.
        {"--size 1000x1000 --cell 64x64 --from 1 out.png", "out.png", 2, "makes a picture of 64000x64000"},
        {"--stills 1,8 --size 1000x1000 --cell 64x32 out.png", "out.png", 2, "128000x32000"},
        {"--chroma 444 out.gif", "out.gif", 2, "--chroma is for .mp4 and .webm"},
        {"--stills shell,nowhere out.png", "out.png", 2, "--stills takes"},
        {"--visit 1 out.png", "out.png", 2, "--visit makes a video or a .cast"},
        {"--visit 2,1 out.gif", "out.gif", 2, "--visit takes"},
    };
    for (const TCase& c : cases) {
        const std::string file = c.File[0] != '\0' ? folder + "/" + c.File : std::string();
        std::string arguments = c.Arguments;
        if (!file.empty())
            arguments.replace(arguments.find(c.File), std::string(c.File).size(), file);
        const TRun run = Capture(arguments);
        EXPECT_EQ(run.Status, c.Status) << c.Arguments;
        EXPECT_NE(run.Errors.find(c.Says), std::string::npos) << c.Arguments << ": " << run.Errors;
        EXPECT_EQ(run.Errors.rfind("tarvo-capture: ", 0), 0u) << run.Errors;
        EXPECT_EQ(run.Errors.find('\n'), run.Errors.size() - 1) << "one line: " << run.Errors;
        if (!file.empty()) {
            EXPECT_FALSE(Exists(file)) << c.Arguments;
            EXPECT_FALSE(Exists(file + ".partial")) << c.Arguments;
        }
    }
}

TEST(Capture, OutOfMemoryIsOneLineAndNoFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
    // A strip within the size limit that a 1.5 GB address space cannot hold.
    const std::string file = Folder() + "/big.png";
    const TRun run = Capture("--size 1000x1000 --cell 16x16 --from 1 " + file, "ulimit -v 1500000");
    EXPECT_EQ(run.Status, 1) << run.Errors;
    EXPECT_EQ(run.Errors, "tarvo-capture: out of memory\n");
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(file + ".partial"));
}

TEST(Capture, WriteFailuresSayWhyAndLeaveNoFile)
{
    // The partial file on a full disk, filled mid-way; under the sanitizers a failed write must
    // free all it took (a leak report breaks the one line).
    for (const char* kind : {"cast", "wav", "png", "gif", "mp4"}) {
        const std::string file = Folder() + "/full." + kind, partial = file + ".partial";
        ASSERT_EQ(symlink("/dev/full", partial.c_str()), 0);
        const TRun run = Capture("--from 1.4 --to 1.7 " + file);
        EXPECT_EQ(run.Status, 1) << kind << ": " << run.Errors;
        EXPECT_EQ(run.Errors.find('\n'), run.Errors.size() - 1) << "one line: " << run.Errors;
        if (std::string_view(kind) != "gif" && std::string_view(kind) != "mp4") {
            EXPECT_NE(run.Errors.find("cannot write " + partial + ": No space left on device"),
                      std::string::npos)
                << run.Errors;
        }
        EXPECT_FALSE(Exists(file)) << kind;
        EXPECT_FALSE(Exists(partial)) << kind;
    }
}

// tarvo-capture started directly, as from a terminal (a shell's background job would ignore
// SIGINT), once it writes frames, however busy the machine is.
pid_t StartWriting(const std::string& file)
{
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        signal(SIGINT, SIG_DFL);
        if (chdir(TARVO_OUT_DIR) == 0)
            execl("./tarvo-capture", "tarvo-capture", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string partial = file + ".partial";
    std::error_code notYet;  // then the size is -1, and + 1 makes it 0
    for (int wait = 0; wait < 600 && std::filesystem::file_size(partial, notYet) + 1 < 200'001; ++wait)
        usleep(50'000);
    return child;
}

// Waits until the process took the signal: two of a kind still pending are one.
void WaitUntilTaken(pid_t pid, int sig)
{
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    const uint64_t bit = uint64_t{1} << (sig - 1);
    for (int wait = 0; wait < 10'000; ++wait, usleep(100)) {
        std::ifstream in(status);
        uint64_t pending = 0;
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
                pending |= std::stoull(line.substr(7), nullptr, 16);
        if ((pending & bit) == 0)
            return;
    }
}

TEST(Capture, ASignalThatEndsTheProcessTakesThePartialFileWithIt)
{
    struct TCase {
        int Signal;
        int Count;  // the second comes 1 ms after the first was taken, while it is being served
    };
    for (const TCase c : {TCase{SIGUSR1, 1}, TCase{SIGINT, 2}, TCase{SIGTERM, 2}}) {
        const std::string file = Folder() + "/killed.mp4";
        const pid_t child = StartWriting(file);
        ASSERT_GT(child, 0);
        for (int i = 0; i < c.Count; ++i) {
            kill(child, c.Signal);
            WaitUntilTaken(child, c.Signal);
            usleep(1000);
        }
        int raw = 0;
        ASSERT_EQ(waitpid(child, &raw, 0), child);
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == c.Signal) << strsignal(c.Signal) << " " << raw;
        EXPECT_FALSE(Exists(file + ".partial")) << strsignal(c.Signal);
        EXPECT_FALSE(Exists(file)) << strsignal(c.Signal);
    }
}

TEST(Capture, CtrlCKeepsAPlayableFileOfTheFramesSoFar)
{
    const std::string file = Folder() + "/stopped.mp4";
    const pid_t child = StartWriting(file);
    ASSERT_GT(child, 0);
    kill(child, SIGINT);
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    EXPECT_EQ(status, 130);
    EXPECT_FALSE(Exists(file + ".partial"));
    TDecodedMedia media;
    ASSERT_TRUE(DecodeMedia(file, 0, media));
    EXPECT_GT(media.Frames, 0);
    EXPECT_NEAR(media.Seconds, static_cast<double>(media.Frames) / 60, 0.05);
    EXPECT_FALSE(media.Music.empty());
}

TEST(Capture, SoundStartsWithTheTuneAndThePictureAtItsStart)
{
    const std::string captured = Folder() + "/start.wav", tune = Folder() + "/tune.wav";
    ASSERT_EQ(Capture("--to 0.2 " + captured).Status, 0);
    ASSERT_EQ(std::system(("cd " TARVO_OUT_DIR " && ./tarvo-music-events " TARVO_BUILT_TUNE " --wav " + tune +
                           " >/dev/null")
                              .c_str()),
              0);
    const std::vector<float> got = ReadWavSamples(captured), meant = ReadWavSamples(tune);
    ASSERT_GT(got.size(), 2u * 735 * 60);
    ASSERT_GT(meant.size(), got.size());
    // Sample for sample from the first: the first frame is the terminal as the show took it,
    // before any music played.
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], meant[i]) << "sample " << i / 2;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ReadmePictures, AreWhatTheScriptMakesTodayAndSmall)
{
    const std::string made = Folder() + "/docs";
    ASSERT_EQ(std::system(
                  ("TARVO_OUT=" TARVO_OUT_DIR " " TARVO_SOURCE_DIR "/tools/readme-pictures " + made).c_str()),
              0);
    size_t total = 0;
    for (const char* name :
         {"scenes.png", "show.gif", "look-table.png", "look-blocks.png", "look-quadrants.png",
          "look-sextants.png", "look-octants.png", "look-octants-large.png"}) {
        const std::string committed = ReadFile(std::string(TARVO_SOURCE_DIR "/docs/") + name);
        EXPECT_TRUE(ReadFile(made + "/" + name) == committed)
            << "docs/" << name << " is not what tools/readme-pictures makes today: run it and commit";
        total += committed.size();
    }
    EXPECT_LT(total, 1'000'000u);
}

// 0xAARRGGBB pixels of a PNG, or nothing.
std::vector<uint32_t> ReadPng(const std::string& path, int32_t& width, int32_t& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> pixels;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return pixels;
    image.format = PNG_FORMAT_BGRA;
    width = static_cast<int32_t>(image.width);
    height = static_cast<int32_t>(image.height);
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
        pixels.clear();
    return pixels;
}

TEST(Capture, EveryStillOfAStripIsTheFrameAsAloneStill)
{
    // The second still comes after frames that were not captured; it must still show the
    // whole frame, as the only still of a capture does.
    const std::string strip = Folder() + "/strip.png", alone = Folder() + "/alone.png";
    ASSERT_EQ(Capture("--cell 4x8 --stills 1.42,1.5 " + strip).Status, 0);
    ASSERT_EQ(Capture("--cell 4x8 --from 1.5 " + alone).Status, 0);
    int32_t stripWidth = 0, stripHeight = 0, width = 0, height = 0;
    const std::vector<uint32_t> both = ReadPng(strip, stripWidth, stripHeight);
    const std::vector<uint32_t> one = ReadPng(alone, width, height);
    ASSERT_EQ(stripWidth, 2 * width);
    ASSERT_EQ(stripHeight, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(both[static_cast<size_t>(y * stripWidth + width + x)],
                      one[static_cast<size_t>(y * width + x)])
                << x << "," << y;
}

TEST(Capture, NamedScenesAreStillsOfTheirScenesNotOfTransitions)
{
    std::string names;
    for (const TScenePosition& scene : ScenePositions)
        names += std::string(names.empty() ? "" : ",") + scene.Name;
    const std::string strip = Folder() + "/scenes.png";
    ASSERT_EQ(Capture("--cell 2x4 --stills " + names + " " + strip).Status, 0);
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadPng(strip, width, height);
    const int32_t stillWidth = 80 * 2, stillHeight = 25 * 4;
    ASSERT_EQ(width, 4 * stillWidth);
    for (size_t i = 0; i < std::size(ScenePositions); ++i) {
        const int32_t left = static_cast<int32_t>(i % 4) * stillWidth,
                      top = static_cast<int32_t>(i / 4) * stillHeight;
        int32_t lit = 0;
        for (int32_t y = top; y < top + stillHeight; ++y)
            for (int32_t x = left; x < left + stillWidth; ++x)
                lit += (pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF) != 0;
        EXPECT_GT(lit, stillWidth * stillHeight / 20) << ScenePositions[i].Name;
    }
}

}  // namespace
