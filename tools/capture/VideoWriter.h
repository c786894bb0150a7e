// Video files of the capture through FFmpeg's libraries: H.264 + AAC in MP4, VP9 + Opus in
// WebM, or a GIF (each frame with its own palette of up to 256 colours, no dithering, so the
// few colours of a terminal stay exact). Frames are pictures of one fixed size, shown
// 1/fps apart; the music comes as 44100 Hz stereo floats and is converted for the codec.
// Every call after a failure does nothing and returns false; Error() says what failed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class TSystemSurface;
struct AVCodecContext;
struct AVFrame;
struct AVStream;

enum class TVideoKind { Mp4, Webm, Gif };

class TVideoWriter {
public:
    TVideoWriter();
    ~TVideoWriter();
    TVideoWriter(const TVideoWriter&) = delete;
    TVideoWriter& operator=(const TVideoWriter&) = delete;

    // Creates the file. An MP4 or WebM is 4:4:4 with fullChroma, else 4:2:0 of the picture
    // doubled in size. Odd sizes are padded with a black column or row: the codecs want even ones.
    bool Open(const std::string& path, TVideoKind kind, int32_t width, int32_t height, int32_t fps,
              bool fullChroma = false);
    // The next frame; its size must be the one opened with.
    bool AddFrame(const TSystemSurface& picture);
    // Music to go with the frames so far; ignored for a GIF.
    bool AddMusic(std::span<const float> samples);
    // Drains the encoders and completes the file.
    bool Finish();
    const std::string& Error() const { return Message; }

    // Why the installed libraries cannot write the kind (the encoder it lacks), or empty text
    // when they can.
    static std::string MissingEncoder(TVideoKind kind);

private:
    struct TState;
    bool OpenScaler();
    bool OpenPalette(int32_t fps);
    bool OpenMusic(const char* encoder);
    bool Convert(const float* samples, int32_t frames);
    bool EncodeMusic(bool last);
    bool EncodeFiltered();
    bool Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
    bool WritePackets(AVCodecContext* codec, AVStream* stream);

    std::unique_ptr<TState> State;
    std::string Message;
    bool Fail(const std::string& message);
};
