/*
 * Encodes pictures, and music where the format has a sound track, and muxes the packets into one
 * file. Open builds the whole chain in State before it creates the file; AddFrame and AddMusic
 * push data through it, and Finish drains what is still held. Pictures pass through a scaler or,
 * for a GIF, a filter graph; music passes through a resampler and a FIFO that cuts it to the
 * codec's frame size. Both end in Encode and WritePackets. Failures go through Fail, which
 * destroys State, and without State AddFrame, AddMusic and Finish return false.
 */
#include "capture/VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <thread>

#include "surfaces/SystemSurfaces.h"

namespace {

// The names by which FFmpeg finds the muxer and the encoders of one kind.
struct TKindNames {
    const char* Format;
    const char* Video;
    const char* Audio;  // null: no sound track
};

// Indexed by the value of TVideoKind, so the rows must stay in the order of that enum.
constexpr TKindNames KindNames[] = {
    {"mp4", "libx264", "aac"},
    {"webm", "libvpx-vp9", "libopus"},
    {"gif", "gif", nullptr},
};

const TKindNames& NamesOf(TVideoKind kind) { return KindNames[static_cast<int>(kind)]; }

constexpr int32_t MusicRate = 44100;
// Converted music held before the codec takes it in frames of its own size.
constexpr int32_t ConvertedCapacity = 16384;

// Each frame gets the palette of its own colours; without dithering a frame of at most 256
// colours, which a terminal's picture nearly always is, keeps them exactly.
constexpr char GifFilters[] =
    "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=none";

}  // namespace

// Everything FFmpeg allocates for one file. Pointers start as null and the destructor copes with
// any that still are, so Open may give up at any step and leave the cleanup to it.
struct TVideoWriter::TState {
    AVFormatContext* Format = nullptr;
    AVCodecContext* Video = nullptr;
    AVCodecContext* Audio = nullptr;
    // Both streams belong to Format and are freed with it, as Source and Sink below are freed with
    // Graph.
    AVStream* VideoStream = nullptr;
    AVStream* AudioStream = nullptr;
    SwsContext* Scaler = nullptr;
    SwrContext* Resampler = nullptr;
    AVAudioFifo* Fifo = nullptr;
    AVFilterGraph* Graph = nullptr;
    AVFilterContext* Source = nullptr;
    AVFilterContext* Sink = nullptr;
    AVFrame* Picture = nullptr;    // the surface's pixels as BGRA, padded to the codec's size
    AVFrame* Encoded = nullptr;    // what the video codec takes
    AVFrame* Converted = nullptr;  // the music in the codec's format, before the FIFO
    AVFrame* Sound = nullptr;      // one audio codec frame
    AVPacket* Packet = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Scale = 1;  // each pixel of a frame becomes Scale x Scale pixels of the video
    // The number of the next picture, which is its time in units of 1/fps.
    int64_t VideoPts = 0;
    // The number of samples encoded so far, which is the time of the next sound frame in units of
    // 1/sample_rate.
    int64_t AudioPts = 0;
    bool HeaderWritten = false;  // then the muxer holds state of its own until the trailer

    ~TState()
    {
        // The trailer frees the muxer's own state (the GIF muxer's held packet) on a failed file
        // as well; what it writes there is thrown away with the file.
        if (HeaderWritten)
            av_write_trailer(Format);
        // Freeing the format context does not close the file, so it is closed here, after the
        // trailer, which still needs it.
        if (Format != nullptr && Format->pb != nullptr)
            avio_closep(&Format->pb);
        avformat_free_context(Format);
        avcodec_free_context(&Video);
        avcodec_free_context(&Audio);
        sws_freeContext(Scaler);
        swr_free(&Resampler);
        if (Fifo != nullptr)
            av_audio_fifo_free(Fifo);
        avfilter_graph_free(&Graph);
        av_frame_free(&Picture);
        av_frame_free(&Encoded);
        av_frame_free(&Converted);
        av_frame_free(&Sound);
        av_packet_free(&Packet);
    }
};

TVideoWriter::TVideoWriter() = default;
// Defined here because the unique_ptr can destroy a TState only where the type is complete.
TVideoWriter::~TVideoWriter() = default;

std::string TVideoWriter::MissingEncoder(TVideoKind kind)
{
    const TKindNames& names = NamesOf(kind);
    // The audio name is null for a GIF and is skipped.
    for (const char* encoder : {names.Video, names.Audio})
        if (encoder != nullptr && avcodec_find_encoder_by_name(encoder) == nullptr)
            return std::string("the installed FFmpeg libraries have no ") + encoder + " encoder";
    return {};
}

// Keeps the first message and frees everything at once. A caller's reference to *State dangles
// after this, so it must return straight away; the result is false so that a caller can write
// "return Fail(...)" or "ok || Fail(...)".
bool TVideoWriter::Fail(const std::string& message)
{
    if (Message.empty())
        Message = message;
    State.reset();
    return false;
}

namespace {

// A video frame with its own buffer, or null: av_frame_free also clears the pointer, so a failed
// buffer allocation returns null too.
AVFrame* NewFrame(int format, int32_t width, int32_t height)
{
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr)
        return nullptr;
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0)
        av_frame_free(&frame);
    return frame;
}

// One row of the picture into the frame's rows from `top`, each pixel `scale` times across and down.
void CopyRow(const uint32_t* row, int32_t width, int32_t scale, AVFrame& frame, int32_t top)
{
    // Rows are found through linesize, which may be larger than width * 4 because FFmpeg pads rows
    // for alignment.
    auto* out = reinterpret_cast<uint32_t*>(frame.data[0] + top * frame.linesize[0]);
    if (scale == 1) {
        std::memcpy(out, row, static_cast<size_t>(width) * 4);
        return;
    }
    // At scale 2 the pixels a b c become a a b b c c; the finished row is then copied to the scale
    // - 1 rows below it.
    for (int32_t x = 0; x < width; ++x)
        std::fill_n(out + x * scale, scale, row[x]);
    for (int32_t copy = 1; copy < scale; ++copy)
        std::memcpy(frame.data[0] + (top + copy) * frame.linesize[0], out,
                    static_cast<size_t>(width * scale) * 4);
}

// A sound frame in the codec's own format, rate and channel layout with room for the given
// samples, or null. The codec must be open, since opening settles these values.
AVFrame* NewSoundFrame(const AVCodecContext& codec, int32_t samples)
{
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr)
        return nullptr;
    frame->format = codec.sample_fmt;
    frame->sample_rate = codec.sample_rate;
    frame->nb_samples = samples;
    if (av_channel_layout_copy(&frame->ch_layout, &codec.ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
        av_frame_free(&frame);
    return frame;
}

// The codec's settings for a picture that is mostly flat colour and sharp edges.
void SetQuality(AVCodecContext& codec, TVideoKind kind)
{
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that one
    // thread.
    codec.thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    if (kind == TVideoKind::Mp4) {
        av_opt_set(codec.priv_data, "preset", "veryfast", 0);
        av_opt_set(codec.priv_data, "crf", "20", 0);
    } else if (kind == TVideoKind::Webm) {
        // Constant quality at the "good" deadline's fastest step, rows and tiles spread over the
        // threads: the realtime deadline makes files three times the size of the same picture.
        codec.bit_rate = 0;
        av_opt_set(codec.priv_data, "crf", "32", 0);
        av_opt_set(codec.priv_data, "deadline", "good", 0);
        av_opt_set(codec.priv_data, "cpu-used", "5", 0);
        av_opt_set(codec.priv_data, "row-mt", "1", 0);
        av_opt_set(codec.priv_data, "tile-columns", "2", 0);
    }
}

}  // namespace

// The order matters: the codecs are opened before their parameters are copied to the streams, both
// streams exist before the header is written, and the file is created only when all the rest has
// been set up, so an encoder that refuses the size leaves no file.
bool TVideoWriter::Open(const std::string& path, TVideoKind kind, int32_t width, int32_t height, int32_t fps,
                        bool fullChroma)
{
    av_log_set_level(AV_LOG_ERROR);
    if (const std::string missing = MissingEncoder(kind); !missing.empty())
        return Fail(missing);
    const TKindNames& names = NamesOf(kind);
    State = std::make_unique<TState>();
    TState& s = *State;
    s.Width = width;
    s.Height = height;
    const bool gif = kind == TVideoKind::Gif;
    // At 4:2:0 a 2 x 2 block of pixels shares one colour: doubled, every pixel keeps its own.
    s.Scale = gif || fullChroma ? 1 : 2;
    if (avformat_alloc_output_context2(&s.Format, nullptr, names.Format, path.c_str()) < 0)
        return Fail("cannot set up the " + std::string(names.Format) + " format");

    const AVCodec* videoCodec = avcodec_find_encoder_by_name(names.Video);
    s.Video = avcodec_alloc_context3(videoCodec);
    s.VideoStream = avformat_new_stream(s.Format, nullptr);
    if (s.Video == nullptr || s.VideoStream == nullptr)
        return Fail("out of memory");
    // Rounds up to even: a width of 101 at scale 1 becomes 102, while 100 stays 100. Doubled sizes
    // are even already, and a GIF takes odd ones as they are.
    s.Video->width = gif ? width : (width * s.Scale + 1) & ~1;
    s.Video->height = gif ? height : (height * s.Scale + 1) & ~1;
    s.Video->time_base = AVRational{1, fps};
    s.Video->framerate = AVRational{fps, 1};
    s.Video->pix_fmt = gif ? AV_PIX_FMT_PAL8 : fullChroma ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
    // A key frame at least every two seconds, so that a player can seek: 60 frames at 30 fps.
    s.Video->gop_size = 2 * fps;
    // Formats such as MP4 keep the codec's setup in the file header instead of in the packets. The
    // encoder must know this before it is opened.
    if (s.Format->oformat->flags & AVFMT_GLOBALHEADER)
        s.Video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    SetQuality(*s.Video, kind);
    if (avcodec_open2(s.Video, videoCodec, nullptr) < 0 ||
        avcodec_parameters_from_context(s.VideoStream->codecpar, s.Video) < 0)
        return Fail(std::string("the ") + names.Video + " encoder does not take a " +
                    std::to_string(s.Video->width) + "x" + std::to_string(s.Video->height) + " picture");
    // Only a wish: avformat_write_header may choose another time base, which is why WritePackets
    // rescales every packet.
    s.VideoStream->time_base = s.Video->time_base;
    s.VideoStream->avg_frame_rate = s.Video->framerate;

    s.Picture = NewFrame(AV_PIX_FMT_BGRA, s.Video->width, s.Video->height);
    s.Encoded = NewFrame(s.Video->pix_fmt, s.Video->width, s.Video->height);
    s.Packet = av_packet_alloc();
    if (s.Picture == nullptr || s.Encoded == nullptr || s.Packet == nullptr)
        return Fail("out of memory");
    // The padding stays opaque black.
    for (int32_t y = 0; y < s.Picture->height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.Picture->data[0] + y * s.Picture->linesize[0]);
        std::fill(row, row + s.Picture->width, 0xFF000000u);
    }

    // Only one of the two is set up; later a Graph that is not null marks the GIF path.
    if (gif ? !OpenPalette(fps) : !OpenScaler())
        return false;
    if (names.Audio != nullptr && !OpenMusic(names.Audio))
        return false;

    if (avio_open(&s.Format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail("cannot write " + path);
    if (avformat_write_header(s.Format, nullptr) < 0)
        return Fail("cannot write the " + std::string(names.Format) + " header");
    s.HeaderWritten = true;
    return true;
}

bool TVideoWriter::OpenScaler()
{
    TState& s = *State;
    // Same size: only the colour conversion, with exact rounding.
    s.Scaler = sws_getContext(s.Picture->width, s.Picture->height, AV_PIX_FMT_BGRA, s.Encoded->width,
                              s.Encoded->height, s.Video->pix_fmt, SWS_POINT | SWS_ACCURATE_RND, nullptr,
                              nullptr, nullptr);
    return s.Scaler != nullptr || Fail("cannot set up the colour conversion");
}

// Builds the chain buffer, GifFilters, buffersink. BGRA pictures go in at Source and frames with a
// palette come out at Sink.
bool TVideoWriter::OpenPalette(int32_t fps)
{
    TState& s = *State;
    s.Graph = avfilter_graph_alloc();
    if (s.Graph == nullptr)
        return Fail("out of memory");
    // The buffer filter must be told the exact size, format and time base of the frames it will
    // get; they are those of Picture, with times counted in 1/fps.
    const std::string source = "video_size=" + std::to_string(s.Picture->width) + "x" +
                               std::to_string(s.Picture->height) +
                               ":pix_fmt=" + std::to_string(AV_PIX_FMT_BGRA) + ":time_base=1/" +
                               std::to_string(fps) + ":pixel_aspect=1/1";
    if (avfilter_graph_create_filter(&s.Source, avfilter_get_by_name("buffer"), "in", source.c_str(), nullptr,
                                     s.Graph) < 0 ||
        avfilter_graph_create_filter(&s.Sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     s.Graph) < 0)
        return Fail("cannot set up the GIF palette filters");
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    bool ok = outputs != nullptr && inputs != nullptr;
    if (ok) {
        // The names are seen from outside the parsed text: the output of "in" feeds its open
        // input, and its open output feeds "out". They must be heap copies, because
        // avfilter_inout_free frees them.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = s.Source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = s.Sink;
        ok = avfilter_graph_parse_ptr(s.Graph, GifFilters, &inputs, &outputs, nullptr) >= 0 &&
             avfilter_graph_config(s.Graph, nullptr) >= 0;
    }
    // Parsing replaces both lists with whatever was left unconnected, so they are freed on success
    // and on failure alike.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    return ok || Fail("cannot set up the GIF palette filters");
}

// Sets up the sound path: interleaved 44100 Hz floats, then the resampler, Converted, the FIFO,
// Sound and the encoder.
bool TVideoWriter::OpenMusic(const char* encoder)
{
    TState& s = *State;
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
    s.Audio = avcodec_alloc_context3(codec);
    s.AudioStream = avformat_new_stream(s.Format, nullptr);
    if (s.Audio == nullptr || s.AudioStream == nullptr)
        return Fail("out of memory");
    // Opus runs at 48000 Hz only; AAC takes the music's own rate.
    s.Audio->sample_rate = codec->id == AV_CODEC_ID_OPUS ? 48000 : MusicRate;
    s.Audio->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    s.Audio->bit_rate = 160000;
    s.Audio->time_base = AVRational{1, s.Audio->sample_rate};
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&s.Audio->ch_layout, &stereo);
    if (s.Format->oformat->flags & AVFMT_GLOBALHEADER)
        s.Audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s.Audio, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(s.AudioStream->codecpar, s.Audio) < 0)
        return Fail(std::string("cannot open the ") + encoder + " encoder");
    s.AudioStream->time_base = s.Audio->time_base;
    if (swr_alloc_set_opts2(&s.Resampler, &s.Audio->ch_layout, s.Audio->sample_fmt, s.Audio->sample_rate,
                            &stereo, AV_SAMPLE_FMT_FLT, MusicRate, 0, nullptr) < 0 ||
        swr_init(s.Resampler) < 0)
        return Fail("cannot set up the music's conversion");
    // A frame_size of 0 means that the codec takes any number of samples; 1024 is then used.
    const int32_t frameSize = s.Audio->frame_size > 0 ? s.Audio->frame_size : 1024;
    // Room for a full converted buffer on top of the incomplete frame that EncodeMusic may leave
    // behind.
    s.Fifo = av_audio_fifo_alloc(s.Audio->sample_fmt, 2, ConvertedCapacity + frameSize);
    s.Converted = NewSoundFrame(*s.Audio, ConvertedCapacity);
    s.Sound = NewSoundFrame(*s.Audio, frameSize);
    return (s.Fifo != nullptr && s.Converted != nullptr && s.Sound != nullptr) || Fail("out of memory");
}

// Takes out every packet the encoder has ready. EAGAIN means that it wants more input first and
// AVERROR_EOF that it is fully drained; neither is a failure.
bool TVideoWriter::WritePackets(AVCodecContext* codec, AVStream* stream)
{
    TState& s = *State;
    for (;;) {
        const int got = avcodec_receive_packet(codec, s.Packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0)
            return Fail("the encoder failed");
        // From the codec's units to the stream's: at 30 fps, picture 30 becomes 1000 in a stream
        // that counts milliseconds.
        av_packet_rescale_ts(s.Packet, codec->time_base, stream->time_base);
        s.Packet->stream_index = stream->index;
        // Orders sound and picture packets by time, and takes over the packet's data, so the same
        // Packet can be filled again.
        if (av_interleaved_write_frame(s.Format, s.Packet) < 0)
            return Fail("cannot write the file (is the disk full?)");
    }
}

// A null frame tells the encoder that no more will come, and WritePackets then fetches all it
// still held. Since the packets are emptied after each frame, the encoder has no waiting output
// that would make it refuse the next one.
bool TVideoWriter::Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame)
{
    return (avcodec_send_frame(codec, frame) >= 0 || Fail("the encoder failed")) &&
           WritePackets(codec, stream);
}

bool TVideoWriter::EncodeFiltered()
{
    TState& s = *State;
    for (;;) {
        // The sink overwrites the frame without freeing what it held, so the buffer of the round
        // before must be released first.
        av_frame_unref(s.Encoded);
        const int got = av_buffersink_get_frame(s.Sink, s.Encoded);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0)
            return Fail("the GIF palette filters failed");
        // A type left on the frame would be a request to the encoder; none leaves the choice to
        // it.
        s.Encoded->pict_type = AV_PICTURE_TYPE_NONE;
        if (!Encode(s.Video, s.VideoStream, s.Encoded))
            return false;
    }
}

bool TVideoWriter::AddFrame(const TSystemSurface& picture)
{
    if (!State)
        return false;
    TState& s = *State;
    if (picture.Width != s.Width || picture.Height != s.Height)
        return Fail("a frame of another size");
    // The filter graph may still hold the last picture's buffer. In that case this moves Picture
    // to a copy, which also keeps the black padding, so the held pixels are not overwritten.
    if (av_frame_make_writable(s.Picture) < 0)
        return Fail("out of memory");
    for (int32_t y = 0; y < s.Height; ++y)
        CopyRow(picture.ScanLine(y), s.Width, s.Scale, *s.Picture, y * s.Scale);
    s.Picture->pts = s.VideoPts++;
    // KEEP_REF leaves Picture in our hands; without it the graph would take the buffer away and
    // the next frame would have nowhere to go.
    if (s.Graph != nullptr)
        return (av_buffersrc_add_frame_flags(s.Source, s.Picture, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0 ||
                Fail("the GIF palette filters failed")) &&
               EncodeFiltered();
    // The encoder may keep references to earlier frames, so their pixels must not be changed under
    // it.
    if (av_frame_make_writable(s.Encoded) < 0)
        return Fail("out of memory");
    sws_scale(s.Scaler, s.Picture->data, s.Picture->linesize, 0, s.Picture->height, s.Encoded->data,
              s.Encoded->linesize);
    s.Encoded->pts = s.Picture->pts;
    return Encode(s.Video, s.VideoStream, s.Encoded);
}

// Cuts the FIFO's music into codec frames. Until the last call, anything shorter than a frame
// waits for more; with `last` the rest goes out too.
bool TVideoWriter::EncodeMusic(bool last)
{
    TState& s = *State;
    const int32_t frameSize = s.Sound->nb_samples;
    for (;;) {
        const int32_t held = av_audio_fifo_size(s.Fifo);
        if (held == 0 || (held < frameSize && !last))
            return true;
        if (av_frame_make_writable(s.Sound) < 0)
            return Fail("out of memory");
        const int32_t n = std::min(held, frameSize);
        av_audio_fifo_read(s.Fifo, reinterpret_cast<void**>(s.Sound->data), n);
        // A short last frame stays short where the codec takes one, so the sound ends with the
        // pictures; otherwise it is filled with silence.
        const bool shortFrames = (s.Audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
        // With 300 samples left and frames of 1024, the frame has 300 samples, or 1024 of which
        // the last 724 are silence.
        s.Sound->nb_samples = shortFrames ? n : frameSize;
        if (n < s.Sound->nb_samples)
            av_samples_set_silence(s.Sound->data, n, s.Sound->nb_samples - n, 2, s.Audio->sample_fmt);
        s.Sound->pts = s.AudioPts;
        s.AudioPts += s.Sound->nb_samples;
        if (!Encode(s.Audio, s.AudioStream, s.Sound))
            return false;
    }
}

// Resamples `frames` stereo pairs into the FIFO. Null samples flush the resampler, which holds
// some input back while it changes the rate.
bool TVideoWriter::Convert(const float* samples, int32_t frames)
{
    TState& s = *State;
    const auto* in = reinterpret_cast<const uint8_t*>(samples);
    const int got =
        swr_convert(s.Resampler, s.Converted->data, ConvertedCapacity, samples ? &in : nullptr, frames);
    if (got < 0 || av_audio_fifo_write(s.Fifo, reinterpret_cast<void**>(s.Converted->data), got) < got)
        return Fail("cannot convert the music");
    return true;
}

bool TVideoWriter::AddMusic(std::span<const float> samples)
{
    if (!State)
        return false;
    if (State->Audio == nullptr)
        return true;
    // In pieces the converted buffer always holds.
    constexpr size_t Piece = ConvertedCapacity / 4;
    // Counts stereo pairs, not floats: 10000 pairs go in as 4096, 4096 and 1808.
    for (size_t at = 0; at < samples.size() / 2; at += Piece) {
        const size_t n = std::min(Piece, samples.size() / 2 - at);
        if (!Convert(samples.data() + 2 * at, static_cast<int32_t>(n)) || !EncodeMusic(false))
            return false;
    }
    return true;
}

// Drains from the front of each path to its end, since each stage releases its rest only when told
// that its input is over: the filters before the video encoder, the resampler and the FIFO before
// the audio encoder, and the trailer after the last packet.
bool TVideoWriter::Finish()
{
    if (!State)
        return false;
    TState& s = *State;
    if (s.Graph != nullptr && !((av_buffersrc_add_frame_flags(s.Source, nullptr, 0) >= 0 ||
                                 Fail("the GIF palette filters failed")) &&
                                EncodeFiltered()))
        return false;
    if (!Encode(s.Video, s.VideoStream, nullptr))
        return false;
    if (s.Audio != nullptr &&
        !(Convert(nullptr, 0) && EncodeMusic(true) && Encode(s.Audio, s.AudioStream, nullptr)))
        return false;
    // Cleared before the call because the trailer may be written only once: if this fails, Fail
    // destroys State, whose destructor would write it again.
    s.HeaderWritten = false;
    // Closing flushes buffered data, so a full disk may show only here; its result counts as much
    // as the trailer's.
    if (av_write_trailer(s.Format) < 0 || avio_closep(&s.Format->pb) < 0)
        return Fail("cannot complete the file (is the disk full?)");
    State.reset();
    return true;
}
