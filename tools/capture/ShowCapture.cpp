#include "capture/ShowCapture.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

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
#include "globals/Globals.h"
#include "platform/Signals.h"
#include "platform/TerminalDevices.h"
#include "platform/Terminals.h"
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
    TOutputs(const TCaptureOptions& options, std::string path) : Options(options), Path(std::move(path)) {}

    bool Open(std::string_view title)
    {
        const TCaptureOptions& o = Options;
        switch (o.Kind) {
        case TOutputKind::Cast:
            return Cast.Open(Path, o.Columns, o.Rows, title, o.Fps) || Fail("cannot write " + Path);
        case TOutputKind::Wav:
            return Wav.Open(Path) || Fail("cannot write " + Path);
        case TOutputKind::Png:
            Strip.Open(Path, static_cast<int32_t>(o.Stills.size()), o.Columns * o.CellWidth,
                       o.Rows * o.CellHeight);
            return true;
        default:
            return Video.Open(Path, VideoKindOf(o.Kind), o.Columns * o.CellWidth, o.Rows * o.CellHeight,
                              o.Fps) ||
                   Fail(Video.Error());
        }
    }

    bool Frame(std::string_view bytes, const TSystemSurface& picture)
    {
        switch (Options.Kind) {
        case TOutputKind::Cast:
            return Cast.AddFrame(bytes) || Fail("cannot write " + Path);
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
            return Wav.Write(samples) || Fail("cannot write " + Path);
        return !IsVideo(Options.Kind) || Video.AddMusic(samples) || Fail(Video.Error());
    }

    bool Finish()
    {
        switch (Options.Kind) {
        case TOutputKind::Cast:
            return Cast.Close() || Fail("cannot write " + Path);
        case TOutputKind::Wav:
            return Wav.Close() || Fail("cannot write " + Path);
        case TOutputKind::Png:
            return Strip.Close() || Fail("cannot write " + Path);
        default:
            return Video.Finish() || Fail(Video.Error());
        }
    }

    const std::string& Error() const { return Message; }

private:
    bool Fail(const std::string& message)
    {
        if (Message.empty())
            Message = message;
        return false;
    }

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
    TProgress(double from, double to) : From(from), To(to), Shown(IsTerminal(stderr)) {}
    ~TProgress()
    {
        if (Shown && Written)
            std::fputs("\r\x1b[K", stderr);
    }

    void Frame(int64_t frames, double position)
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
        // The music's pace so far tells how many frames the rest of the range takes.
        const double done = (position - From) / (To - From);
        const auto total = static_cast<int64_t>(done > 0.01 ? static_cast<double>(frames) / done : 0);
        const double left = rate > 0 && total > frames ? static_cast<double>(total - frames) / rate : 0;
        char estimate[32] = "?";
        if (total > 0)
            std::snprintf(estimate, sizeof estimate, "~%lld", static_cast<long long>(total));
        std::fprintf(stderr, "\r\x1b[Ktarvo-capture: frame %lld/%s  %.0f fps  %d:%02d left",
                     static_cast<long long>(frames), estimate, rate, static_cast<int>(left) / 60,
                     static_cast<int>(left) % 60);
    }

private:
    const double From;
    const double To;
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
          Progress(options.From, options.To)
    {
    }

    // The picture of the frame before is on the terminal, its bytes in the terminal's Output.
    bool AtFrame(TMemoryTerminal& terminal)
    {
        if (!Opened) {
            // The first call sees what the show sent on taking the terminal over.
            Opened = true;
            SetUp.swap(terminal.Output);
            return Outputs.Open(Console->Title) || Stop();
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
        Done = ended || position >= Options.To || position < LastPosition;
        LastPosition = position;
        Record = !Done && (Options.Stills.empty() ? position >= Options.From : TakeStill(position));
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
        if (NextStill == Options.Stills.size()) {
            Done = true;
            return false;
        }
        if (position < Options.Stills[NextStill])
            return false;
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
        Progress.Frame(Frames, MusicPosition.load());
        return Outputs.Frame(frame, Surface);
    }

    bool Stop()
    {
        Error = true;
        Done = true;
        Record = false;
        LastRecorded = false;
        return false;
    }

    const TCaptureOptions& Options;
    TOutputs& Outputs;
    TVtermScreen Screen;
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

// Removes the partial file and says why.
TCaptureResult Failed(TCaptureResult result, const std::string& message, const std::string& partial)
{
    if (!partial.empty())
        std::remove(partial.c_str());
    result.Error = message;
    return result;
}

}  // namespace

TOfflineShow OfflineShowFor(const TCaptureOptions& options)
{
    TOfflineShow show;
    show.FramesPerSecond = options.Fps;
    show.Columns = options.Columns;
    show.Rows = options.Rows;
    show.PixelWidth = options.Columns * options.CellWidth;
    show.PixelHeight = options.Rows * options.CellHeight;
    show.Options = options.Show;
    show.KeepMusic = HasSound(options.Kind);
    return show;
}

TCaptureResult CaptureShow(const TCaptureOptions& options)
{
    TCaptureResult result;
    if (IsVideo(options.Kind))
        if (const std::string missing = TVideoWriter::MissingEncoder(VideoKindOf(options.Kind));
            !missing.empty())
            return Failed(result, missing, "");
    const std::string partial = options.Output + ".partial";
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
