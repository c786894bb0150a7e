#include "capture/ShowCapture.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/ArchivePlaces.h"
#include "app/Consoles.h"
#include "audio/Dynamic_Bass.h"
#include "capture/CastWriter.h"
#include "capture/StripWriter.h"
#include "capture/VideoWriter.h"
#include "common/CellPictures.h"
#include "common/OfflineShow.h"
#include "common/TerminalPictures.h"
#include "common/VtermScreen.h"
#include "common/WavFiles.h"
#include "content/TalvexDb.h"
#include "globals/Globals.h"
#include "platform/Signals.h"
#include "platform/TerminalDevices.h"
#include "platform/TerminalSequences.h"
#include "platform/Terminals.h"
#include "streams/MemoryStreams.h"
#include "surfaces/SystemSurfaces.h"

namespace {

TVideoKind VideoKindOf(TOutputKind kind)
{
    return kind == TOutputKind::Webm  ? TVideoKind::Webm
           : kind == TOutputKind::Gif ? TVideoKind::Gif
                                      : TVideoKind::Mp4;
}

// Where the frames and the music go: one of the three writers, by the file's kind.
class TOutputs {
public:
    // Only a reference to the options is kept, so they must outlive this object. The path is the
    // partial file's.
    TOutputs(const TCaptureOptions& options, std::string path) : Options(options), Path(std::move(path)) {}

    bool Open(std::string_view title)
    {
        const TCaptureOptions& o = Options;
        switch (o.Kind) {
        case TOutputKind::Cast:
            return Cast.Open(Path, o.Columns, o.Rows, title, o.Fps) || FailWrite(Cast.Error());
        case TOutputKind::Wav:
            return Wav.Open(Path) || FailWrite(Wav.Error());
        case TOutputKind::Png:
            Strip.Open(Path, static_cast<int32_t>(o.Stills.size()), o.Columns * o.CellWidth,
                       o.Rows * o.CellHeight);
            return true;
        default:
            return Video.Open(Path, VideoKindOf(o.Kind), o.Columns * o.CellWidth, o.Rows * o.CellHeight,
                              o.Fps, o.FullChroma) ||
                   Fail(Video.Error());
        }
    }

    bool Frame(std::string_view bytes, const TSystemSurface& picture)
    {
        switch (Options.Kind) {
        case TOutputKind::Cast:
            return Cast.AddFrame(bytes) || FailWrite(Cast.Error());
        case TOutputKind::Wav:
            return true;
        case TOutputKind::Png:
            return Strip.AddFrame(picture) || Fail("a still of another size");
        default:
            return Video.AddFrame(picture) || Fail(Video.Error());
        }
    }

    bool Music(std::span<const float> samples)
    {
        if (Options.Kind == TOutputKind::Wav)
            return Wav.Write(samples) || FailWrite(Wav.Error());
        return !IsVideo(Options.Kind) || Video.AddMusic(samples) || Fail(Video.Error());
    }

    // A terminal recording ends the way the show gives the terminal back.
    bool Finish()
    {
        switch (Options.Kind) {
        case TOutputKind::Cast:
            return (Cast.AddFrame(Vt::GiveBack) && Cast.Close()) || FailWrite(Cast.Error());
        case TOutputKind::Wav:
            return Wav.Close() || FailWrite(Wav.Error());
        case TOutputKind::Png:
            return Strip.Close() || FailWrite(Strip.Error());
        default:
            return Video.Finish() || Fail(Video.Error());
        }
    }

    const std::string& Error() const { return Message; }

private:
    bool Fail(const std::string& message)
    {
        // The first message is kept, as later failures tend to follow from the first. Returning
        // false lets callers write "call || Fail(...)".
        if (Message.empty())
            Message = message;
        return false;
    }

    bool FailWrite(int error) { return Fail("cannot write " + Path + ": " + std::strerror(error)); }

    const TCaptureOptions& Options;
    const std::string Path;
    TCastWriter Cast;
    TWavWriter Wav;
    TVideoWriter Video;
    TStripWriter Strip;
    std::string Message;
};

// "frames done / total, frames a second, time left" on one line, rewritten four times a second.
class TProgress {
public:
    explicit TProgress(int64_t total) : Total(total), Shown(IsTerminal(stderr)) {}
    ~TProgress()
    {
        if (Shown && Written)
            std::fputs("\r\x1b[K", stderr);
    }

    void Frame(int64_t frames)
    {
        if (!Shown)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (Written && now - Last < std::chrono::milliseconds(250))
            return;
        Last = now;
        Written = true;
        const double seconds = std::chrono::duration<double>(now - Start).count();
        const double rate = seconds > 0 ? static_cast<double>(frames) / seconds : 0;
        const double left = rate > 0 && Total > frames ? static_cast<double>(Total - frames) / rate : 0;
        std::fprintf(stderr, "\r\x1b[Ktarvo-capture: frame %lld/%lld  %.0f fps  %d:%02d left",
                     static_cast<long long>(frames), static_cast<long long>(Total), rate,
                     static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    }

private:
    const int64_t Total;
    const bool Shown;
    bool Written = false;
    const std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point Last;
};

// Which frames are captured, and what each becomes.
class TRecorder {
public:
    TRecorder(const TCaptureOptions& options, TOutputs& outputs)
        : Options(options),
          Outputs(outputs),
          Screen(options.Columns, options.Rows),
          Painter(options.CellWidth, options.CellHeight,
                  options.Show.Shades == TShadeModel::Blend ? TShadeStyle::Fill : TShadeStyle::Pattern),
          Picture(Painter),
          // Counted only where the count is shown: it takes the music once more.
          Progress(IsTerminal(stderr) ? CapturedFrames(options) : 0)
    {
    }

    // The picture of the frame before is on the terminal, its bytes in the terminal's Output.
    bool AtFrame(TMemoryTerminal& terminal)
    {
        if (!Opened) {
            // The first call sees what the show sent on taking the terminal over: the picture
            // at the music's start, before its first frame.
            Opened = true;
            SetUp.swap(terminal.Output);
            if (!Outputs.Open(Console->Title))
                return Stop();
            Record = Options.Stills.empty() ? RecordsAt(Options, 0) : TakeStill(0);
        }
        LastRecorded = Record;
        if (Record && !RecordFrame(terminal.Output))
            return Stop();
        return !Done || LastRecorded;
    }

    // The music from the frame just recorded to the next; MusicPosition is the next frame's.
    void AtMusic(TMemoryTerminal& terminal, std::span<const float> samples, bool ended)
    {
        if (LastRecorded && !Outputs.Music(samples))
            Stop();
        if (Done)
            return;
        const float position = MusicPosition.load();
        // The range ends at To, at the music's end, or where it jumps back to its start.
        Done = ended || position >= RecordingEnd(Options) || position < LastPosition;
        LastPosition = position;
        Record = !Done && (Options.Stills.empty() ? RecordsAt(Options, position) : TakeStill(position));
        // A frame captured after one that was not (the first, or the next still) is painted
        // whole, as on a terminal that just changed size: what came before is not recorded.
        if (Record && !LastRecorded)
            terminal.Resize(terminal.Columns, terminal.Rows);
    }

    int64_t FrameCount() const { return Frames; }
    bool Failed() const { return Error; }

private:
    // Whether the frame at `position` is the next still; after the last one the capture ends.
    bool TakeStill(double position)
    {
        // Reached one frame after the last still was chosen, when that still and its music have
        // already been handled.
        if (NextStill == Options.Stills.size()) {
            Done = true;
            return false;
        }
        if (position < Options.Stills[NextStill])
            return false;
        // One frame uses up one still. For 1.5 and 2.5, a frame at 1.51 is taken and the next ones
        // are passed over until 2.5; two stills closer together than a frame give two successive
        // frames.
        ++NextStill;
        return true;
    }

    bool RecordFrame(const std::string& bytes)
    {
        std::string_view frame = bytes;
        if (Frames == 0) {
            SetUp += bytes;
            frame = SetUp;
        }
        if (IsPicture(Options.Kind)) {
            Screen.Write(frame);
            Picture.Paint(Screen, Surface);
        }
        ++Frames;
        Progress.Frame(Frames);
        return Outputs.Frame(frame, Surface);
    }

    bool Stop()
    {
        // All four flags change together, so that neither frames nor music reach a writer that has
        // failed.
        Error = true;
        Done = true;
        Record = false;
        LastRecorded = false;
        return false;
    }

    const TCaptureOptions& Options;
    TOutputs& Outputs;
    TVtermScreen Screen;
    // Must be declared before Picture, which is constructed from it, as members are initialised in
    // order of declaration.
    TCellPainter Painter;
    TTerminalPicture Picture;
    TSystemSurface Surface;
    TProgress Progress;
    std::string SetUp;  // the bytes that took the terminal over, sent before the first frame
    bool Opened = false;
    bool Record = false;        // the frame about to be drawn is captured
    bool LastRecorded = false;  // the frame just seen was captured
    bool Done = false;
    bool Error = false;
    float LastPosition = 0;
    int64_t Frames = 0;
    size_t NextStill = 0;
};

// The partial file, where a signal handler finds it.
char PartialPath[PATH_MAX];

// A signal that ends the process takes the partial file with it. The show's own handlers, once
// installed, call this one before the process dies of the signal.
void RemovePartialAndDie(int sig)
{
    unlink(PartialPath);
    signal(sig, SIG_DFL);
    raise(sig);
}

void RemovePartialOnSignals(const std::string& partial)
{
    if (partial.size() >= sizeof PartialPath)
        return;
    std::memcpy(PartialPath, partial.c_str(), partial.size() + 1);
    // The faults that a sanitizer reports are left to it.
    constexpr int Fatal[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM,
                             SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR,  SIGSTKFLT, SIGABRT};
    const auto install = [](int sig) {
        // One ignored by whoever started the process stays ignored, as the show keeps it.
        struct sigaction action {};
        if (sigaction(sig, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
            return;
        action.sa_handler = RemovePartialAndDie;
        action.sa_flags = 0;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    };
    for (const int sig : Fatal)
        install(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        install(sig);
}

// Removes the partial file and says why.
TCaptureResult Failed(TCaptureResult result, const std::string& message, const std::string& partial)
{
    // An empty name means that no partial file was created. The rest of the result, such as the
    // frame count, is passed on, with Done still false.
    if (!partial.empty())
        std::remove(partial.c_str());
    result.Error = message;
    return result;
}

}  // namespace

namespace {

// The row callback's position, for the count below alone.
void KeepPosition(HSYNC, DWORD, DWORD data, void* position)
{
    *static_cast<float*>(position) = MusicPositionOf(data);
}

}  // namespace

int64_t CapturedFrames(const TCaptureOptions& options)
{
    if (!options.Stills.empty())
        return static_cast<int64_t>(options.Stills.size());
    // The music alone, unheard, through the same frames as the capture: its rows fall on the
    // same frames as in the show, which pulls it forward in the same steps.
    TTXDb archive;
    archive.SetFileName(FindArchive(ArchiveFolders()));
    archive.OpenMode = omOpenExisting;
    TMemoryStream tune;
    if (!archive.ReadStream("tune.it", tune, MaxModuleBytes) || !LoadBass("") ||
        !BASS_Init(0, 44100, 0, nullptr, nullptr))
        return 0;
    float position = 0;
    const HMUSIC music =
        BASS_MusicLoad(-1, tune.Memory(), 0, static_cast<DWORD>(tune.Size()), BASS_MUSIC_RAMPS, 0);
    int64_t frames = RecordsAt(options, 0) ? 1 : 0;
    if (music != 0 && BASS_ChannelPlay(music, -1) &&
        BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, ~QWORD{0}, KeepPosition, &position) != 0)
        for (int64_t frame = 0;; ++frame) {
            const float before = position;
            const DWORD count = MusicSamplesOfFrame(frame, options.Fps);
            if (RenderMusic(music, nullptr, count) < count || position >= RecordingEnd(options) ||
                position < before)
                break;
            frames += RecordsAt(options, position);
        }
    BASS_Free();
    return frames;
}

TOfflineShow OfflineShowFor(const TCaptureOptions& options)
{
    TOfflineShow show;
    show.FramesPerSecond = options.Fps;
    show.Columns = options.Columns;
    show.Rows = options.Rows;
    show.PixelWidth = options.Columns * options.CellWidth;
    show.PixelHeight = options.Rows * options.CellHeight;
    show.Options = options.Show;
    // Music is asked for only where the file can hold it.
    show.KeepMusic = HasSound(options.Kind);
    return show;
}

namespace {

TCaptureResult Capture(const TCaptureOptions& options, const std::string& partial)
{
    TCaptureResult result;
    if (IsVideo(options.Kind))
        if (const std::string missing = TVideoWriter::MissingEncoder(VideoKindOf(options.Kind));
            !missing.empty())
            return Failed(result, missing, "");
    RemovePartialOnSignals(partial);
    if (FILE* probe = std::fopen(partial.c_str(), "wb"))
        std::fclose(probe);
    else
        return Failed(result, "cannot write " + options.Output + ": " + std::strerror(errno), "");

    TOutputs outputs(options, partial);
    TRecorder recorder(options, outputs);
    TOfflineShow show = OfflineShowFor(options);
    show.AtFrame = [&](TMemoryTerminal& terminal) { return recorder.AtFrame(terminal); };
    show.AtMusic = [&](TMemoryTerminal& terminal, std::span<const float> samples, bool ended) {
        recorder.AtMusic(terminal, samples, ended);
    };
    if (!RunShowOffline(show))
        return Failed(result, "the show did not start: no archive `tarvo` found, or it is damaged", partial);
    result.Interrupted = TerminationRequested();
    result.Frames = recorder.FrameCount();
    if (recorder.Failed())
        return Failed(result, outputs.Error(), partial);
    const size_t wanted = options.Stills.empty() ? 1 : options.Stills.size();
    if (result.Frames < static_cast<int64_t>(wanted) && !result.Interrupted)
        return Failed(result,
                      "the show never reached position " +
                          std::to_string(options.Stills.empty() ? options.From : options.Stills.back()),
                      partial);
    if (result.Frames == 0)
        return Failed(result, "stopped before the first frame", partial);
    if (!outputs.Finish())
        return Failed(result, outputs.Error(), partial);
    if (std::rename(partial.c_str(), options.Output.c_str()) != 0)
        return Failed(result, "cannot write " + options.Output + ": " + std::strerror(errno), partial);
    result.Done = true;
    return result;
}

}  // namespace

TCaptureResult CaptureShow(const TCaptureOptions& options)
{
    const std::string partial = options.Output + ".partial";
    try {
        return Capture(options, partial);
    } catch (const std::bad_alloc&) {
        return Failed({}, "out of memory", partial);
    }
}
